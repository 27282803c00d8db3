// The example door in one process over the fake line and the fake timeline:
// its menu under a flood of keys that choose nothing, a bulletin that is
// missing, and its ANSI bulletin as the caller's terminal shows it, also once
// the door has found the terminal's character set.
#include "examples/demo/demo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_board.h"
#include "tests/support/text_checks.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing_support::VtermScreen;

const std::string kMenuPrompt = "Your choice (B,D,M,N,Q)?";

// A caller on COM1 who takes ANSI, at the example door's menu.
struct DemoRig {
  morvane::testing_support::StartupRig rig;
  DemoRig() {
    rig.board.drop.connect = "2400";
    rig.board.drop.port_speed = "2400";
    rig.board.drop.comm_port = "1";
    rig.write_board();
  }
  // The example door's bulletin `name`, beside the board's files.
  void bulletin(const std::string& name) {
    std::filesystem::copy_file(std::string(MORVANE_SOURCE_DIR) + "/examples/demo/board/" + name,
                               rig.machine.dir.path() / name);
  }
  void caller_types(double seconds, std::string bytes) {
    rig.machine.wait.at(seconds, [this, bytes] { rig.machine.line.type(bytes); });
  }
  // Runs the door to its end; the exit code.
  int run() {
    return morvane::testing::exit_code_of(
        [&] { morvane::run_door(rig.s, morvane::demo::kIdentity, morvane::demo::demo_flow); });
  }
};

struct DemoTest : ::testing::Test, DemoRig {};

// The caller's bytes without their colour and cursor sequences: the texts
// as they were written, highlighted prompts in one piece.
std::string words_of(const morvane::Bytes& sent) {
  std::string words;
  for (std::size_t at = 0; at < sent.size(); ++at) {
    if (sent[at] != '\x1b' || at + 1 >= sent.size() || sent[at + 1] != '[') {
      words += sent[at];
      continue;
    }
    at += 2;
    while (at < sent.size() && !(sent[at] >= '@' && sent[at] <= '~')) ++at;
  }
  return words;
}

int row_of(const VtermScreen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row)
    if (screen.row_text(row).find(text) != std::string::npos) return row;
  return -1;
}

TEST_F(DemoTest, KeysThatChooseNothingAreIgnoredAndQStillEndsTheRunAtOnce) {
  // Line noise, a stuck key, a script: 20,000 keys that are no choice of the
  // menu (Enter, blanks, backspaces and control bytes among them), then Q,
  // all waiting at once at 1 s.
  const std::string noise = "xX1 \r\b\x1bzZ?";
  std::string keys;
  while (keys.size() < 20'000) keys += noise;
  keys.resize(20'000);
  caller_types(1, keys + "q");
  morvane::Bytes before_the_keys;
  morvane::Bytes at_two_seconds;
  rig.machine.wait.at(1, [&] { before_the_keys = rig.machine.line.sent(); });
  rig.machine.wait.at(2, [&] { at_two_seconds = rig.machine.line.sent(); });

  EXPECT_EQ(run(), 0);
  ASSERT_TRUE(morvane::testing_support::shows(words_of(before_the_keys), kMenuPrompt))
      << "the menu at 1 s";
  // Within a second of the keys the farewell is under way: nothing of the
  // door's piled up before Q was read.
  const std::size_t farewell = at_two_seconds.find("Thank you for using");
  ASSERT_NE(farewell, std::string::npos) << "Q read within a second";
  // The menu is drawn once: what went to the caller between it and the
  // farewell is the choice itself, not a redraw (or anything) per key.
  EXPECT_LT(farewell - before_the_keys.size(), 64u)
      << at_two_seconds.substr(before_the_keys.size(), 400);
  EXPECT_EQ(morvane::testing_support::count_of(words_of(rig.machine.line.sent()), kMenuPrompt), 1);
}

TEST_F(DemoTest, AMissingBulletinAsksForAKeyOnce) {
  caller_types(1, "b1");  // BULL1.TXT is not there
  caller_types(2, " ");
  caller_types(3, "q");
  EXPECT_EQ(run(), 0);
  const std::string sent = words_of(rig.machine.line.sent());
  ASSERT_TRUE(morvane::testing_support::shows(sent, "BULL1.TXT is missing from disk!"));
  EXPECT_EQ(morvane::testing_support::count_of(sent, "Press <any key> to continue..."), 1) << sent;
  EXPECT_EQ(morvane::testing_support::count_of(sent, kMenuPrompt), 2)
      << "back at the menu after the key";
}

// The ANSI bulletin's frame as `screen` shows it: its corners, both borders
// on every row with nothing beyond, and its two bullets in one column.
void expect_framed(const VtermScreen& screen) {
  SCOPED_TRACE(screen.text());
  // The column of `glyph` in `row`, or 0.
  auto column_of = [&](int row, const std::string& glyph) {
    for (int column = 1; column <= screen.columns(); ++column)
      if (screen.cell_text(row, column) == glyph) return column;
    return 0;
  };
  const int top = row_of(screen, "\u2554");  // the frame's corners: top left, top right
  ASSERT_GT(top, 0);
  const int left = column_of(top, "\u2554");
  const int right = column_of(top, "\u2557");
  std::vector<int> bullets;
  int row = top + 1;
  for (; column_of(row, "\u255a") == 0; ++row) {  // down to the bottom left corner
    ASSERT_LT(row, 24) << "the frame's bottom";
    EXPECT_NE(screen.cell_text(row, left), " ") << "the left border, row " << row;
    EXPECT_NE(screen.cell_text(row, right), " ") << "the right border, row " << row;
    EXPECT_EQ(screen.cell_text(row, right + 1), " ") << "nothing beyond the border, row " << row;
    if (int bullet = column_of(row, "\u25a0")) bullets.push_back(bullet);
  }
  EXPECT_EQ(column_of(row, "\u255d"), right);
  ASSERT_EQ(bullets.size(), 2u);
  EXPECT_EQ(bullets[0], bullets[1]) << "both bullets in one column";
  EXPECT_GT(bullets[0], left + 1) << "not against the border";
}

TEST_F(DemoTest, TheAnsiBulletinIsFramedWithItsBulletsInOneColumn) {
  bulletin("BULL2.TXT");
  bulletin("BULL2G.TXT");
  caller_types(1, "b2");
  morvane::Bytes shown;
  rig.machine.wait.at(2, [&] { shown = rig.machine.line.sent(); });
  caller_types(3, " q");
  EXPECT_EQ(run(), 0);
  VtermScreen screen(25, 80, VtermScreen::Encoding::Cp437);
  screen.feed(shown);
  expect_framed(screen);
}

// With MORVANE_UTF8=auto the door asks the caller's terminal at the start
// where its cursor is after a test character: a terminal that reads UTF-8
// gets the ANSI bulletin's box in UTF-8, one that shows code page 437, or
// one that answers nothing within the wait, in code page 437. Each sees the
// box right; the question's character is blanked before anything else comes;
// a terminal that answers gets the menu at once, one that does not once the
// wait is over.
TEST(DemoDoor, TheCallersCharacterSetIsFoundAtTheStart) {
  struct Case {
    const char* title;
    VtermScreen::Encoding encoding;
    bool answers;
    bool utf8;  // the door's finding
  };
  const Case cases[] = {
      {"a UTF-8 terminal", VtermScreen::Encoding::Utf8, true, true},
      {"a code page 437 terminal", VtermScreen::Encoding::Cp437, true, false},
      {"a terminal that does not answer", VtermScreen::Encoding::Cp437, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    DemoRig demo;
    demo.rig.machine.process.settings["MORVANE_UTF8"] = "auto";
    demo.bulletin("BULL2.TXT");
    demo.bulletin("BULL2G.TXT");
    VtermScreen terminal(25, 80, c.encoding);
    std::string after_the_question;  // the row the question was asked on, once it is erased
    int column_after = 0;
    demo.rig.machine.line.answer_with([&](morvane::BytesView wire) {
      terminal.feed(wire);
      if (demo.rig.machine.line.writes().size() == 2) {
        after_the_question = terminal.row_text(terminal.cursor_row());
        column_after = terminal.cursor_col();
      }
      const std::string answers = terminal.take_answers();
      return c.answers ? answers : std::string();
    });
    bool menu_at_once = false;
    demo.rig.machine.wait.at(
        0.5, [&] { menu_at_once = morvane::testing_support::shows(terminal.text(), kMenuPrompt); });
    demo.caller_types(3, "b2");
    demo.rig.machine.wait.at(4, [&] { expect_framed(terminal); });
    demo.caller_types(5, " q");
    EXPECT_EQ(demo.run(), 0);
    EXPECT_EQ(demo.rig.machine.line.utf8(), c.utf8);
    EXPECT_EQ(demo.rig.machine.line.writes().at(0), "\r\xc3\xa9\x1b[6n");
    EXPECT_EQ(after_the_question, "") << "the test character blanked";
    EXPECT_EQ(column_after, 1);
    EXPECT_EQ(menu_at_once, c.answers);
  }
}

}  // namespace
