// The text display as the caller and the sysop see it: pages of 21 lines,
// the page prompt and "E", the graphics version, the missing file, the
// clear-screen sequence, the form feed, and status rows a file draws over.
#include "morvane/toolkit/text_display.h"

#include <gtest/gtest.h>

#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/session_state.h"
#include "tests/support/console_rig.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing_support::ConsoleRig;
using morvane::testing_support::VtermScreen;

std::string numbered_lines(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += "line " + std::to_string(n) + "\r\n";
  return text;
}

struct TextDisplayTest : ::testing::Test {
  ConsoleRig rig;
  void SetUp() override {
    rig.remote_caller();
    rig.start();
    rig.s.state().channel1.reset();  // the door has closed its configuration file
  }
  // The caller's answers to the prompts, a second apart.
  void answers(const std::string& keys) {
    for (std::size_t n = 0; n < keys.size(); ++n)
      rig.machine.wait.at(1.0 + static_cast<double>(n),
                          [this, key = keys.substr(n, 1)] { rig.machine.line.type(key); });
  }
  bool show(const std::string& name) { return morvane::toolkit::SHOW_FILE(rig.s, name); }
  std::string sent() const { return rig.machine.line.sent(); }
  std::size_t prompts() const {
    std::size_t count = 0;
    for (std::size_t at = sent().find("to continue"); at != std::string::npos;
         at = sent().find("to continue", at + 1))
      ++count;
    return count;
  }
};

TEST(GraphicsName, AGAddedToTheBaseNameOfTheLastPart) {
  struct Case {
    const char* name;
    const char* graphics;
  };
  const Case cases[] = {
      {"BULL1.TXT", "BULL1G.TXT"},
      {"NEWS", "NEWSG"},
      {".\\BULL1.TXT", ".\\BULL1G.TXT"},
      {"../gen/news", "../gen/newsG"},
      {"/srv/bbs.d/BULL1.TXT", "/srv/bbs.d/BULL1G.TXT"},
      {"A.B.C", "AG.B.C"},
      {".hidden", ".hiddenG"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(morvane::toolkit::graphics_name(c.name), c.graphics) << c.name;
}

TEST_F(TextDisplayTest, PagesOf21LinesAndEStopsAtThePrompt) {
  rig.machine.dir.write("FIFTY.TXT", numbered_lines(50));
  std::string first_page[24];
  rig.machine.wait.at(1, [&] {
    for (int row = 1; row <= 23; ++row) first_page[row] = rig.row(row);
    rig.machine.line.type("\r");
  });
  rig.machine.wait.at(2, [&] { rig.machine.line.type("E"); });
  show("FIFTY.TXT");
  EXPECT_EQ(prompts(), 2u) << "after lines 21 and 42";
  EXPECT_NE(sent().find("line 42\r\n"), std::string::npos);
  EXPECT_EQ(sent().find("line 43"), std::string::npos) << "E stopped it";
  EXPECT_EQ(rig.s.TIMEHOLD, 0);
  EXPECT_FALSE(rig.s.state().channel1) << "the file is closed";

  // The first page as the sysop saw it at the prompt: 21 lines, an empty
  // one, the prompt, all in the window above the status rows.
  EXPECT_EQ(first_page[1], "line 1");
  EXPECT_EQ(first_page[21], "line 21");
  EXPECT_EQ(first_page[22], "");
  EXPECT_EQ(first_page[23], std::string(20, ' ') + "Press <ENTER> to continue <E> to end...");
}

TEST_F(TextDisplayTest, EdgesOfThePage) {
  struct Case {
    const char* title;
    std::string file;
    std::string answers;
    std::size_t prompts;
    const char* last;  // the last text line sent
  };
  const Case cases[] = {
      {"an empty file: one empty line, no prompt", "", "", 0, nullptr},
      {"exactly 21 lines: the prompt, then the end", numbered_lines(21), "\r", 1, "line 21"},
      {"22 lines", numbered_lines(22), "x", 1, "line 22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ConsoleRig case_rig;  // each case on a rig of its own
    case_rig.remote_caller();
    case_rig.start();
    case_rig.machine.dir.write("F.TXT", c.file);
    case_rig.s.state().channel1.reset();
    if (!c.answers.empty())
      case_rig.machine.wait.at(1, [&] { case_rig.machine.line.type(c.answers); });
    morvane::toolkit::SHOW_FILE(case_rig.s, "F.TXT");
    const std::string sent = case_rig.machine.line.sent();
    std::size_t count = 0;
    for (std::size_t at = sent.find("to continue"); at != std::string::npos;
         at = sent.find("to continue", at + 1))
      ++count;
    EXPECT_EQ(count, c.prompts);
    if (c.last) {
      EXPECT_NE(sent.find(std::string(c.last) + "\r\n"), std::string::npos);
    }
    EXPECT_EQ(sent.substr(sent.size() - 2), "\r\n") << "ends with an empty line";
  }
}

TEST_F(TextDisplayTest, GraphicsVersionForAnAnsiCallerOnly) {
  rig.machine.dir.write("NEWS", "plain news\r\n");
  rig.machine.dir.write("NEWSG", "\x1b[1;33mcolour news\r\n");
  show("NEWS");
  EXPECT_NE(sent().find("colour news"), std::string::npos);
  EXPECT_EQ(sent().find("plain news"), std::string::npos);

  rig.machine.line.clear_sent();
  rig.s.GRAPHICS = 0;
  show("NEWS");
  EXPECT_NE(sent().find("plain news"), std::string::npos);
}

TEST_F(TextDisplayTest, BoxDrawingGoesByteForByte) {
  const std::string box = "\xc9\xcd\xcd\xbb\r\n\xc8\xcd\xcd\xbc\r\n";  // code page 437
  rig.machine.dir.write("BOX.TXT", box);
  EXPECT_TRUE(show("BOX.TXT")) << "the file was shown";
  EXPECT_NE(sent().find("\xc9\xcd\xcd\xbb\r\n"), std::string::npos);
  VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
  caller.feed(sent());
  EXPECT_NE(caller.text().find("╔══╗"), std::string::npos);
  EXPECT_EQ(rig.machine.screen.cell(1, 1).ch, 0xC9) << "the local screen holds the same byte";
}

TEST_F(TextDisplayTest, AMissingFileIsSaidAndTheDoorGoesOn) {
  answers("x");
  EXPECT_FALSE(show("BULL9")) << "the door is told that the file was not shown";
  VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
  caller.feed(sent());
  const std::string text = caller.text();
  const int row = [&] {
    for (int r = 1; r <= 25; ++r)
      if (caller.row_text(r) == "BULL9 is missing from disk!") return r;
    return 0;
  }();
  ASSERT_GT(row, 0) << text;
  EXPECT_EQ(caller.fg(row, 1), 1);
  EXPECT_EQ(caller.row_text(row + 1), "Please notify the Sysop!");
  EXPECT_NE(text.find("Press <any key> to continue..."), std::string::npos);
  EXPECT_FALSE(rig.s.state().channel1);
  EXPECT_EQ(rig.s.TIMEHOLD, 0);
}

// A file for DOS-era terminals clears with ESC [2J alone, one for today's
// with a home after it: either way the caller's screen is cleared, the text
// before the sequence goes, and the rest starts at row 1 on the caller's
// terminal (the emulator, like today's terminals, does not home on a clear).
TEST_F(TextDisplayTest, AClearScreenSequenceStartsANewPage) {
  for (const char* clear : {"\x1b[2J", "\x1b[2J\x1b[H"}) {
    SCOPED_TRACE(clear + 1);
    rig.machine.line.clear_sent();
    rig.machine.dir.write("CLS.TXT", std::string("first\r\nabc") + clear + "def\r\nafter\r\n");
    show("CLS.TXT");
    EXPECT_EQ(sent().find("abc"), std::string::npos) << "the text before it goes";
    VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
    caller.feed(sent());
    EXPECT_EQ(caller.row_text(1), "def");
    EXPECT_EQ(caller.row_text(2), "after");
    EXPECT_EQ(rig.row(1), "def");
    EXPECT_EQ(rig.row(2), "after");
    EXPECT_EQ(rig.at(24, 3, 7), "(2400) ") << "the status rows are kept";
  }
}

TEST_F(TextDisplayTest, AFormFeedEndsThePageAndNothingIsLost) {
  rig.machine.dir.write("FF.TXT", "one\r\nend of one\fstart of two\r\ntwo\r\n");
  answers("\r");
  show("FF.TXT");
  EXPECT_EQ(prompts(), 1u) << "the prompt right after the form feed";
  const std::string text = sent();
  const std::size_t prompt = text.find("to continue");
  EXPECT_LT(text.find("end of one"), prompt);
  EXPECT_GT(text.find("start of two"), prompt);
  EXPECT_GT(text.find("two\r\n", text.find("start of two") + 12), prompt);
  EXPECT_EQ(rig.row(1), "start of two") << "the next page starts with the held text";
  EXPECT_EQ(rig.row(2), "two");
}

TEST_F(TextDisplayTest, StatusRowsAFileDrawsOverAreDrawnAgain) {
  // An ANSI screen that writes on row 25, then more lines.
  rig.machine.dir.write("ANSI.TXT",
                        "\x1b[25;1H\x1b[0;1;31mover the status row\r\n" + numbered_lines(3));
  show("ANSI.TXT");
  EXPECT_NE(rig.row(25).find("(Home)=Help"), std::string::npos) << rig.row(25);
  EXPECT_EQ(rig.attr(25, 79), 0x70);
  EXPECT_EQ(rig.s.ROWPOS, 23) << "the next line is asked for at row 23";
}

TEST_F(TextDisplayTest, PromptsAreCentredGreenAndHighlighted) {
  answers("x");
  morvane::toolkit::PRESS_ANYKEY(rig.s);
  VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
  caller.feed(sent());
  const std::string row = caller.row_text(1);
  EXPECT_EQ(row, std::string(25, ' ') + "Press <any key> to continue...");
  EXPECT_EQ(caller.fg(1, 26), 2);
  EXPECT_EQ(caller.fg(1, 33), 5) << "the words in brackets stand out, in magenta on green";
  EXPECT_TRUE(caller.blink(1, 33));
  EXPECT_EQ(rig.s.ANSWER_S, "X");
}

}  // namespace
