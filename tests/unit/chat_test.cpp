// The sysop chat, started with F10 while the door waits for the caller's
// input, as both screens show it: the opening lines, the two typists'
// colours, the wrap with the moved word, backspace, what is ignored, Esc,
// and the time not charged.
#include "morvane/toolkit/chat.h"

#include <gtest/gtest.h>

#include "morvane/toolkit/input.h"
#include "morvane/toolkit/time_limits.h"
#include "tests/support/console_rig.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing_support::ConsoleRig;
using morvane::testing_support::VtermScreen;
namespace scan = morvane::platform::scan;

int row_of(const VtermScreen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row)
    if (screen.row_text(row).find(text) != std::string::npos) return row;
  return 0;
}

int local_row_of(const ConsoleRig& rig, const std::string& text) {
  for (int row = 1; row <= 23; ++row)
    if (rig.row(row).find(text) != std::string::npos) return row;
  return 0;
}

// A remote caller at a whole-line prompt; the sysop presses F10 at 1 s.
struct ChatTest : ::testing::Test {
  ConsoleRig rig;
  void SetUp() override {
    rig.remote_caller();
    rig.start();
    rig.s.MINUTETICK = 0;
    at(1, [this] { rig.machine.keyboard.press_extended(scan::kF10); });
  }
  void at(double seconds, std::function<void()> action) {
    rig.machine.wait.at(seconds, std::move(action));
  }
  void caller_types(double seconds, std::string bytes) {
    at(seconds, [this, bytes] { rig.machine.line.type(bytes); });
  }
  void sysop_types(double seconds, std::string keys) {
    at(seconds, [this, keys] { rig.machine.keyboard.type(keys); });
  }
  // The prompt waits until the caller's Enter after the chat.
  void wait_for_the_answer(double enter_at) {
    caller_types(enter_at, "\r");
    rig.s.OUTTEXT_S = "Command: ";
    morvane::toolkit::IN_PUT(rig.s);
  }
  struct Caller : VtermScreen {
    explicit Caller(const ConsoleRig& rig) : VtermScreen(25, 80, Encoding::Cp437) {
      feed(rig.machine.line.sent());
    }
  };
};

TEST_F(ChatTest, OpensWithABellAndTheTimeThenBothTypeInTheirColours) {
  caller_types(2, "hello\r");
  sysop_types(3, "hi there\r");
  sysop_types(4, "\x1b");
  wait_for_the_answer(5);

  Caller caller(rig);
  SCOPED_TRACE(caller.text());
  const int opened = row_of(caller, "SysOp CHAT active at 10:00");
  ASSERT_GT(opened, 0);
  EXPECT_EQ(caller.row_text(opened + 1), "");
  EXPECT_EQ(caller.row_text(opened + 2), ">hello");
  EXPECT_EQ(caller.fg(opened + 2, 1), 3) << "the prompt in yellow";
  EXPECT_EQ(caller.fg(opened + 2, 2), 7) << "the caller in white";
  EXPECT_EQ(caller.row_text(opened + 3), ">hi there");
  EXPECT_EQ(caller.fg(opened + 3, 2), 2) << "the sysop in green";
  EXPECT_EQ(caller.row_text(opened + 5), "SysOp CHAT ended at 10:00");
  const int resumed = row_of(caller, "The KravMsgs DOOR program has been resumed . . .");
  ASSERT_GT(resumed, opened);
  EXPECT_EQ(caller.fg(resumed, 1), 7);
  EXPECT_EQ(caller.fg(resumed, 5), 6);
  EXPECT_EQ(caller.fg(resumed, 14), 2);  // " DOOR "
  EXPECT_EQ(caller.fg(resumed, 20), 7);
  EXPECT_NE(rig.machine.line.sent().find('\a'), std::string::npos) << "the chat begins with a bell";

  // The local screen shows the same chat.
  const int local = local_row_of(rig, ">hello");
  ASSERT_GT(local, 0);
  EXPECT_EQ(rig.row(local + 1), ">hi there");
  EXPECT_EQ(rig.attr(local, 2), 0x0F) << "bright white";
  EXPECT_EQ(rig.attr(local + 1, 2), 0x0A) << "bright green";

  // The request goes on where it was, with what was typed before dropped.
  EXPECT_EQ(rig.s.ANSWER_S, "");
  EXPECT_EQ(rig.s.CHATACTIVE, 0);
  EXPECT_EQ(rig.s.INMODE, 0);
}

TEST_F(ChatTest, AWordPastTheMarginMovesWholeAndABlankThereStartsTheLine) {
  // 74 characters reach column 75; "margin" then runs past column 77.
  caller_types(2, std::string(70, 'a') + " the margin");
  sysop_types(3, "\x1b");
  wait_for_the_answer(4);
  Caller caller(rig);
  SCOPED_TRACE(caller.text());
  const int first = row_of(caller, ">" + std::string(70, 'a'));
  ASSERT_GT(first, 0);
  EXPECT_EQ(caller.row_text(first), ">" + std::string(70, 'a') + " the");
  EXPECT_EQ(caller.row_text(first + 1), ">margin");
  const int local = local_row_of(rig, ">" + std::string(70, 'a'));
  EXPECT_EQ(rig.row(local + 1), ">margin") << "the same on the local screen";
}

TEST_F(ChatTest, ABlankAtTheMarginIsDroppedAndALongWordGoesWhole) {
  caller_types(2, std::string(76, 'b') + "x");
  caller_types(2.5, "\r" + std::string(76, 'c') + " d");
  sysop_types(3, "\x1b");
  wait_for_the_answer(4);
  Caller caller(rig);
  SCOPED_TRACE(caller.text());
  // A word without blanks that fills the line moves whole: the line it
  // leaves holds only the prompt.
  const int moved = row_of(caller, ">" + std::string(76, 'b') + "x");
  ASSERT_GT(moved, 0);
  EXPECT_EQ(caller.row_text(moved - 1), ">");
  // The blank typed at the margin starts a new line and is not written.
  const int full = row_of(caller, ">" + std::string(76, 'c'));
  ASSERT_GT(full, 0);
  EXPECT_EQ(caller.row_text(full), ">" + std::string(76, 'c'));
  EXPECT_EQ(caller.row_text(full + 1), ">d");
}

TEST_F(ChatTest, BackspaceErasesOnlyWhatWasTypedAndStrangersAreIgnored) {
  caller_types(2, "\b\bab\b");        // nothing to erase at first, then "b"
  caller_types(2.5, "\x1b\x07\xe9");  // the caller's Esc, a bell, a byte above 127
  sysop_types(3, "c\r");
  sysop_types(4, "\x1b");
  wait_for_the_answer(5);
  Caller caller(rig);
  SCOPED_TRACE(caller.text());
  const int opened = row_of(caller, "SysOp CHAT active at");
  EXPECT_EQ(caller.row_text(opened + 2), ">ac");
  EXPECT_GT(row_of(caller, "SysOp CHAT ended at"), opened) << "only the sysop's own Esc ended it";
  EXPECT_EQ(rig.machine.line.sent().find("\xe9"), std::string::npos);
}

// Backspace erases nothing before the start of the chat line it is on: not
// its prompt, not a line a word filled or a line end broke, not what was
// typed at the door's prompt before the chat.
TEST(ChatBackspace, StopsAtTheStartOfTheCurrentChatLine) {
  struct Case {
    const char* title;
    std::string before_the_chat;  // typed at the door's prompt
    std::string in_the_chat;
    std::string kept_line;  // the chat's line above, untouched ("" for none)
  };
  const std::string filled = std::string(76, 'b') + "x";  // the word fills its line: a line end
  const Case cases[] = {
      {"after a word that filled its line", "", filled + std::string(100, '\b') + "ok",
       ">" + filled},
      {"after what was typed at the prompt", "abc", "\b\b\b\bok", ""},
      {"after a line ended with Enter", "", "first\r\b\bok", ">first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ConsoleRig rig;
    rig.start_remote();
    auto& wait = rig.machine.wait;
    wait.at(0.5, [&] { rig.machine.line.type(c.before_the_chat); });
    wait.at(1, [&] { rig.machine.keyboard.press_extended(scan::kF10); });
    wait.at(2, [&] { rig.machine.line.type(c.in_the_chat); });
    wait.at(3, [&] { rig.machine.keyboard.type("\x1b"); });
    wait.at(4, [&] { rig.machine.line.type("\r"); });
    rig.s.OUTTEXT_S = "Command: ";
    morvane::toolkit::IN_PUT(rig.s);

    VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
    caller.feed(rig.machine.line.sent());
    SCOPED_TRACE(caller.text());
    const int line = row_of(caller, ">ok");
    if (line <= 0) {
      ADD_FAILURE() << "the prompt kept, and the typing after the backspaces behind it";
      continue;
    }
    EXPECT_EQ(caller.row_text(line), ">ok");
    if (c.kept_line.empty()) {
      EXPECT_EQ(line, row_of(caller, "SysOp CHAT active at") + 2) << "the chat's first line";
    } else {
      EXPECT_EQ(caller.row_text(line - 1), c.kept_line);
    }
    EXPECT_EQ(rig.row(local_row_of(rig, ">ok")), ">ok") << "the same on the local screen";
    if (!c.before_the_chat.empty()) {
      EXPECT_GT(row_of(caller, "Command: abc"), 0) << "the prompt's line as it was";
    }
  }
}

TEST_F(ChatTest, F9DuringAChatChangesNothingAndF10AgainIsRefused) {
  at(2, [this] {
    rig.machine.keyboard.press_extended(scan::kF9);
    rig.machine.keyboard.press_extended(scan::kF10);
  });
  sysop_types(3, "\x1b");
  wait_for_the_answer(4);
  EXPECT_EQ(rig.s.SCREENON, 1);
  Caller caller(rig);
  int chats = 0;
  for (int row = 1; row <= 25; ++row)
    chats += caller.row_text(row).find("SysOp CHAT active") != std::string::npos;
  EXPECT_EQ(chats, 1);
}

TEST_F(ChatTest, TenMinutesOfChatAreNotCharged) {
  rig.s.TIMELEFT = 3600;
  at(700, [this] { rig.machine.keyboard.type("\x1b"); });
  at(701, [this] { rig.machine.line.type("\r"); });
  caller_types(100, "still here\r");  // keeps the inactivity cut-off away
  caller_types(400, "and here\r");
  rig.s.OUTTEXT_S = "";
  morvane::toolkit::IN_PUT(rig.s);
  // The chat ran from 10:00:01 to 10:11:40; its credit counts to the last
  // minute change seen in it, 10:11:00.
  EXPECT_EQ(rig.s.CHATSECS, 659);
  rig.s.LASTCLOCK_S.clear();
  morvane::toolkit::TIME_UPDATE(rig.s);
  EXPECT_EQ(rig.s.SECSLEFT, 3600 - 701 + 659);
}

TEST(ChatRefused, OutsideAnInputWaitForALocalCallerOrWithTheDisplayOff) {
  struct Case {
    const char* title;
    bool local;
    int screen_on;
    int mode;
  };
  const Case cases[] = {
      {"no input is waited for", false, 1, morvane::toolkit::input_mode::kNone},
      {"a local caller", true, 1, morvane::toolkit::input_mode::kLine},
      {"the display off", false, 0, morvane::toolkit::input_mode::kLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ConsoleRig rig;
    if (!c.local) rig.remote_caller();
    rig.start();
    rig.s.SCREENON = c.screen_on;
    rig.s.INMODE = c.mode;
    const std::string screen_before = rig.machine.screen.text();
    rig.key(scan::kF10);
    EXPECT_EQ(rig.s.CHATACTIVE, 0);
    EXPECT_EQ(rig.machine.line.sent(), "");
    EXPECT_EQ(rig.machine.screen.text(), screen_before);
    EXPECT_TRUE(rig.s.KEY_S.empty());
  }
}

}  // namespace
