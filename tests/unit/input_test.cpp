// The caller input engine over the fake keyboard and line, driven by the
// scripted timeline of the wait step: the five modes, letter case,
// backspace, the polls, the type-ahead, the warnings and what is ignored.
#include "morvane/toolkit/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/toolkit/char_in.h"
#include "tests/support/console_rig.h"
#include "tests/support/session_fixture.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing_support::ConsoleRig;
using morvane::testing_support::VtermScreen;

// A remote caller at the door's prompt; the clock at 10:00:00.
struct InputTest : ::testing::Test {
  ConsoleRig rig;
  void SetUp() override {
    rig.remote_caller();
    rig.start();
    rig.s.MINUTETICK = 0;  // the start-up's minute has been looked at
  }
  void caller_types(double at, const std::string& bytes) {
    rig.machine.wait.at(at, [this, bytes] { rig.machine.line.type(bytes); });
  }
  void sysop_types(double at, const std::string& keys) {
    rig.machine.wait.at(at, [this, keys] { rig.machine.keyboard.type(keys); });
  }
  std::string caller_sees() {
    VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
    caller.feed(rig.machine.line.sent());
    return caller.text();
  }
};

TEST_F(InputTest, ModesEndAndCollectAsTheirTableSays) {
  struct Case {
    const char* title;
    int mode;  // INMODE before IN_PUT
    int letter_case;
    std::string typed;
    std::string answer;
    std::string echoed;  // what the caller's screen shows after the prompt
  };
  const Case cases[] = {
      {"mode 0 is a whole line", 0, 1, "hello\r", "HELLO", "hello"},
      {"as typed", 1, 0, "hello\r", "hello", "hello"},
      {"lower case", 1, -1, "HeLLo\r", "hello", "HeLLo"},
      {"any key, Enter", 2, 1, "\r", "\r", ""},
      {"any key, a letter, unseen", 2, 1, "x", "X", ""},
      {"one key, echoed", 3, 1, "e", "E", "e"},
      {"one key, Enter", 3, 1, "\r", "\r", ""},
      {"backspace on nothing does not end a one-key wait", 3, 1, "\bq", "Q", "q"},
      {"backspace erases", 1, 1, "abc\b\bd\r", "AD", "ad"},
      {"control bytes and bytes above 127 are ignored", 1, 1, "a\x01\x1b\xe9\x80z\r", "AZ", "az"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ConsoleRig case_rig;  // each case on a rig of its own
    case_rig.remote_caller();
    case_rig.start();
    case_rig.machine.line.type(c.typed);
    case_rig.s.INMODE = c.mode;
    case_rig.s.INCASE = c.letter_case;
    case_rig.s.OUTTEXT_S = "Say: ";
    morvane::toolkit::IN_PUT(case_rig.s);
    EXPECT_EQ(case_rig.s.ANSWER_S, c.answer);
    EXPECT_EQ(case_rig.s.INCASE, 1);
    EXPECT_EQ(case_rig.s.INMODE, 0);
    VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
    caller.feed(case_rig.machine.line.sent());
    const std::string shown = c.echoed.empty() ? "Say:" : "Say: " + c.echoed;
    EXPECT_EQ(caller.row_text(1), shown);
    EXPECT_EQ(case_rig.row(1), shown) << "the local screen echoes the same";
  }
}

TEST_F(InputTest, TheEchoIsCyanAndALongLineGoesOnInTheNextRow) {
  const std::string typed(100, 'w');
  rig.machine.line.type(typed + "\r");
  rig.s.OUTTEXT_S = "";
  morvane::toolkit::IN_PUT(rig.s);
  EXPECT_EQ(rig.s.ANSWER_S, std::string(100, 'W')) << "the answer itself is not broken";
  VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
  caller.feed(rig.machine.line.sent());
  EXPECT_EQ(caller.row_text(1), std::string(78, 'w'));
  EXPECT_EQ(caller.row_text(2), std::string(22, 'w'));
  EXPECT_EQ(caller.fg(1, 1), 6);
  EXPECT_TRUE(caller.bold(1, 1));
  EXPECT_EQ(rig.machine.screen.cell(1, 1).attr, 0x0B) << "bright cyan on the console too";
  EXPECT_EQ(rig.row(2), std::string(22, 'w'));
}

TEST_F(InputTest, ACallerThinkingCostsOneWaitASecond) {
  caller_types(120.2, "y\r");
  morvane::toolkit::IN_PUT(rig.s);
  EXPECT_EQ(rig.s.ANSWER_S, "Y");
  EXPECT_LE(rig.machine.wait.waits(), 125) << "the wait sleeps, it does not spin";
  EXPECT_TRUE(rig.machine.wait.last_request().caller_input);
  EXPECT_NE(rig.machine.line.sent().find('\a'), std::string::npos) << "the bell at two minutes";
  EXPECT_EQ(rig.s.IDLEWARN, 0) << "the key made the caller active again";
}

// Bytes the line took in together (a fast typist, a paste, a flood) give the
// caller and the local screen exactly what the same bytes one at a time do;
// only the writes differ: the echo of a run of keys goes out in one.
TEST(InputReceivedTogether, SameBytesAndScreensAsOneAtATimeInFewerWrites) {
  struct Case {
    const char* title;
    int mode;
    std::string typed;
  };
  const Case cases[] = {
      {"a word", morvane::toolkit::input_mode::kLine, "hello\r"},
      {"past column 78 twice", morvane::toolkit::input_mode::kLine, std::string(170, 'w') + "\r"},
      {"backspace and delete", morvane::toolkit::input_mode::kLine,
       "abc\b\bd\x7f"
       "ef\b\b\b\bgh\r"},
      {"ignored bytes", morvane::toolkit::input_mode::kLine, "a\x01\x1b\xe9\x80z\r"},
      {"Enter first of the rest, which waits", morvane::toolkit::input_mode::kLine, "ab\rcd"},
      {"one key", morvane::toolkit::input_mode::kOneKey, "efg"},
      {"the poll with echo, one turn", morvane::toolkit::input_mode::kPollEcho, "xyz"},
      {"any key, unseen", morvane::toolkit::input_mode::kAnyKey, "qr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    struct Run {
      ConsoleRig rig;
      Run(const Case& c, bool together) {
        rig.remote_caller();
        rig.start();
        rig.s.MINUTETICK = 0;
        rig.machine.line.receive_together(together);
        rig.machine.line.type(c.typed);
        rig.s.INMODE = c.mode;
        rig.s.OUTTEXT_S = "Say: ";
        morvane::toolkit::IN_PUT(rig.s);
      }
    };
    Run alone(c, false);
    Run together(c, true);
    auto& line_alone = alone.rig.machine.line;
    auto& line_together = together.rig.machine.line;
    EXPECT_EQ(line_together.sent(), line_alone.sent());
    EXPECT_EQ(together.rig.s.ANSWER_S, alone.rig.s.ANSWER_S);
    EXPECT_EQ(line_together.waiting(), line_alone.waiting()) << "what is left for later";
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(together.rig.row(row), alone.rig.row(row)) << "row " << row;
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(together.rig.attr(row, column), alone.rig.attr(row, column))
            << "row " << row << " column " << column;
    }
    EXPECT_LE(line_together.writes().size(), line_alone.writes().size());
  }

  // A word and Enter: all its echo, the return's with it, in one write.
  ConsoleRig rig;
  rig.start_remote();
  rig.machine.line.receive_together(true);
  rig.machine.line.type("hello\r");
  morvane::toolkit::IN_PUT(rig.s);
  std::string echo;
  for (char key : std::string("hello\r")) echo += rig.s.GRCYAN_S + key;
  const auto& writes = rig.machine.line.writes();
  EXPECT_EQ(std::count(writes.begin(), writes.end(), echo), 1);
  EXPECT_EQ(std::count_if(writes.begin(), writes.end(),
                          [](const std::string& w) { return w.find('h') != std::string::npos; }),
            1);

  // 170 keys past two line ends: three runs of echo and the two line ends.
  ConsoleRig flood;
  flood.start_remote();
  flood.machine.line.receive_together(true);
  flood.machine.line.type(std::string(170, 'w') + "\r");
  flood.s.OUTTEXT_S = "";
  morvane::toolkit::IN_PUT(flood.s);
  const auto& flood_writes = flood.machine.line.writes();
  EXPECT_EQ(std::count_if(flood_writes.begin(), flood_writes.end(),
                          [](const std::string& w) { return w.find('w') != std::string::npos; }),
            3);
}

// A hang-up while bytes taken in together are worked through is seen before
// their echo is written: nothing reaches the dead line.
TEST(InputReceivedTogether, AHangUpAmongThemIsSeenBeforeTheirEcho) {
  ConsoleRig rig;
  rig.start_remote();
  rig.machine.line.receive_together(true);
  rig.machine.line.type("abc");
  rig.machine.line.drop_carrier_after_reads(1);
  rig.s.OUTTEXT_S = "Say: ";
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::IN_PUT(rig.s); }), 0);
  const std::string& sent = rig.machine.line.sent();
  EXPECT_EQ(sent.find_first_of("abc", sent.find("Say: ") + 5), std::string::npos) << sent;
}

// The echo of keys taken in together fails as one write, and the trap hears
// of it in the echo's own line, as it did of the echo of a single key.
TEST(InputReceivedTogether, AFailedEchoIsReportedInTheEchosLine) {
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together ? "together" : "one at a time");
    ConsoleRig rig;
    rig.start_remote();
    rig.machine.process.standard_error.clear();  // what start-up told
    rig.machine.line.receive_together(together);
    rig.machine.wait.at(1, [&] {
      rig.machine.line.type("hi\r");
      rig.machine.line.fail_writes(1, morvane::platform::failure::kBadFileName);
    });
    rig.s.OUTTEXT_S = "Command: ";
    EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::IN_PUT(rig.s); }), 0);
    EXPECT_EQ(rig.machine.process.standard_error,
              std::vector<std::string>{"failure 64 in line 60270: fake write"});
  }
}

// A caller who hangs up at a prompt, or in a chat, types nothing more; the
// run still ends within the second, with the carrier notice, instead of
// holding the node until the inactivity limit.
TEST(InputHangUp, ACallerWhoHangsUpWhileTheDoorWaitsEndsTheRunAtOnce) {
  for (const bool in_chat : {false, true}) {
    SCOPED_TRACE(in_chat ? "in a chat" : "at a prompt");
    ConsoleRig rig;
    rig.remote_caller();
    rig.start();
    rig.s.MINUTETICK = 0;
    if (in_chat)
      rig.machine.wait.at(
          1, [&] { rig.machine.keyboard.press_extended(morvane::platform::scan::kF10); });
    rig.machine.wait.at(30.5, [&] { rig.machine.line.set_carrier(false); });
    rig.s.OUTTEXT_S = "Command: ";
    EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::IN_PUT(rig.s); }), 0);
    EXPECT_LT(rig.machine.clock.monotonic_ms(), 31'500);
    EXPECT_NE(morvane::testing_support::screen_text(rig.machine.screen)
                  .find("Carrier Lost...... Returning to"),
              std::string::npos);
  }
}

// A failure in the wait of an input request, which no routine of the turn
// takes as its own, is IN_PUT's: a port failure there is repeated and the
// request goes on; any other is reported in line 60230.
TEST(InputFailure, AFailureInTheWaitIsReportedInInPutsLine) {
  struct Case {
    const char* title;
    int number;
    int exit_code;  // -1: the request returned
  };
  const Case cases[] = {
      {"a port failure, repeated", morvane::platform::failure::kDeviceIo, -1},
      {"a failure that is reported", morvane::platform::failure::kBadFileName, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ConsoleRig rig;
    rig.start_remote();
    rig.machine.process.standard_error.clear();  // what start-up told
    rig.machine.wait.at(1, [&] { throw morvane::platform::Failure(c.number, "in the wait"); });
    rig.machine.wait.at(2, [&] { rig.machine.line.type("ok\r"); });
    rig.s.OUTTEXT_S = "Command: ";
    EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::IN_PUT(rig.s); }),
              c.exit_code);
    if (c.exit_code == -1) {
      EXPECT_EQ(rig.s.ANSWER_S, "OK");
      EXPECT_TRUE(rig.machine.process.standard_error.empty());
    } else {
      EXPECT_EQ(rig.machine.process.standard_error,
                std::vector<std::string>{"failure 64 in line 60230: in the wait"});
      EXPECT_NE(rig.machine.dir.read("MORVANE.ERR").find(" 64 At Line  60230 "), std::string::npos);
    }
  }
}

TEST_F(InputTest, SysopAndCallerTypeIntoOneAnswerTheKeyboardFirst) {
  rig.machine.line.type("ab");
  rig.machine.keyboard.type("XY");
  caller_types(1, "\r");
  rig.s.INCASE = 0;
  morvane::toolkit::IN_PUT(rig.s);
  EXPECT_EQ(rig.s.ANSWER_S, "XYab");
}

// Above 127 nothing is taken, from either source: the code page 437 letters
// the sysop's terminal's UTF-8 became (Ü, ß) are ignored as the line's bytes
// with the top bit set are, and are no activity.
TEST_F(InputTest, LettersAbove127AreIgnoredFromTheKeyboardAndTheLine) {
  rig.machine.keyboard.type("a\x9a\xe1");  // a, Ü, ß
  rig.machine.line.type("\x9a\xe9z");
  rig.machine.wait.at(1, [this] { rig.machine.keyboard.type("b\r"); });
  rig.s.INCASE = 0;
  rig.s.OUTTEXT_S = "Say: ";
  rig.s.INMODE = morvane::toolkit::input_mode::kLine;
  morvane::toolkit::IN_PUT(rig.s);
  EXPECT_EQ(rig.s.ANSWER_S, "azb");
  EXPECT_NE(caller_sees().find("Say: azb"), std::string::npos) << caller_sees();
  EXPECT_EQ(rig.row(1), "Say: azb");

  // One key: a letter above 127 does not end the wait, and its time is no
  // activity: the idle bells still ring.
  rig.machine.line.clear_sent();
  rig.machine.wait.at(130.5, [this] { rig.machine.keyboard.type("\x9a"); });
  rig.machine.wait.at(250.5, [this] { rig.machine.keyboard.type("y"); });
  morvane::toolkit::IN_ONEKEY(rig.s);
  EXPECT_EQ(rig.s.ANSWER_S, "Y");
  EXPECT_EQ(std::count(rig.machine.line.sent().begin(), rig.machine.line.sent().end(), '\a'), 2)
      << "bells at two and three minutes";
}

// The keyboard comes first on every turn: a key the sysop typed before
// caller bytes the line holds (taken in together) goes before them, also
// when it was typed while the echo of the caller's earlier keys was held up
// by a line that took nothing, with the bytes the caller typed after it
// taken in meanwhile.
TEST(InputKeyboardFirst, ASysopKeyBeforeHeldCallerBytesKeepsItsPlace) {
  for (const bool held_up : {false, true}) {
    SCOPED_TRACE(held_up ? "the echo held up" : "bytes held");
    ConsoleRig rig;
    rig.start_remote();
    rig.machine.line.receive_together(true);
    if (held_up) {
      rig.machine.wait.at(1, [&] {
        rig.machine.line.type("cc");
        rig.machine.line.hold_next_write(3);  // the echo of "cc" waits three times
      });
      rig.machine.wait.at(2.5, [&] { rig.machine.keyboard.type("S"); });
      rig.machine.wait.at(3.5, [&] { rig.machine.line.type("d\r"); });
    } else {
      rig.machine.keyboard.type("S");
      rig.machine.line.type("cd\r");
    }
    rig.s.INCASE = 0;
    rig.s.OUTTEXT_S = "Say: ";
    morvane::toolkit::IN_PUT(rig.s);
    const std::string answer = held_up ? "ccSd" : "Scd";
    EXPECT_EQ(rig.s.ANSWER_S, answer);
    VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
    caller.feed(rig.machine.line.sent());
    EXPECT_EQ(caller.row_text(1), "Say: " + answer);
    EXPECT_EQ(rig.row(1), "Say: " + answer);
    EXPECT_EQ(caller.fg(1, 6 + static_cast<int>(answer.find('S'))), 6) << "echoed in cyan";
  }
}

TEST_F(InputTest, TypeAheadComesFirstOneKeyATurn) {
  rig.s.KEYBUF_S = "K";  // an extended key the sysop pressed during output
  rig.machine.line.type("1\r");
  rig.s.INCASE = 0;
  morvane::toolkit::IN_PUT(rig.s);
  EXPECT_EQ(rig.s.ANSWER_S, "K1");
  EXPECT_TRUE(rig.s.KEYBUF_S.empty());
}

TEST_F(InputTest, PollsTakeOneTurnAndRestartTheInactivityTime) {
  rig.s.ANSWER_S = "kept";
  rig.machine.clock.advance_ms(50000);
  morvane::toolkit::IN_POLL(rig.s);
  EXPECT_TRUE(rig.s.ONEKEY_S.empty());
  EXPECT_EQ(rig.s.ANSWER_S, "kept");
  EXPECT_EQ(rig.s.LASTKEYSECS, 36050) << "a poll is activity, key or not";
  EXPECT_EQ(rig.machine.wait.waits(), 0) << "returns at once";

  rig.machine.line.clear_sent();
  rig.machine.line.type("\x1b");
  morvane::toolkit::IN_POLL(rig.s);
  EXPECT_EQ(rig.s.ONEKEY_S, "\x1b");
  EXPECT_EQ(rig.machine.line.sent().find('\x1b'), std::string::npos) << "nothing echoed";

  rig.s.ANSWER_S.clear();
  rig.machine.line.type("ab\r");
  for (const char* key : {"a", "b", "\r"}) {
    morvane::toolkit::IN_POLLECHO(rig.s);
    EXPECT_EQ(rig.s.ONEKEY_S, key);
  }
  EXPECT_EQ(rig.s.ANSWER_S, "ab") << "no case change, the return not kept";
}

TEST_F(InputTest, FiveMinuteWarningWaitsForTheLineToBeFinished) {
  rig.s.TIMELEFT = 359 + 60;  // at 10:01:00 the warning comes
  caller_types(59.5, "half");
  caller_types(70, " done\r");
  rig.s.INCASE = 0;
  rig.s.OUTTEXT_S = "Line: ";
  morvane::toolkit::IN_PUT(rig.s);
  EXPECT_EQ(rig.s.ANSWER_S, "half done");
  EXPECT_EQ(rig.s.WARNPENDING, 0) << "shown at the end of the request";
  VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
  caller.feed(rig.machine.line.sent());
  EXPECT_EQ(caller.row_text(1), "Line: half done");
  EXPECT_EQ(caller.row_text(2), "");
  EXPECT_EQ(caller.row_text(3), "CAUTION: Auto Disconnect in (FIVE) minutes!");

  // Pending while nothing is typed: shown at the next turn.
  ConsoleRig idle;
  idle.remote_caller();
  idle.start();
  idle.s.MINUTETICK = 0;
  idle.s.TIMELEFT = 150 + 60;
  idle.machine.wait.at(75, [&] { idle.machine.line.type("x\r"); });
  idle.s.OUTTEXT_S = "Line: ";
  morvane::toolkit::IN_PUT(idle.s);
  VtermScreen second(25, 80, VtermScreen::Encoding::Cp437);
  second.feed(idle.machine.line.sent());
  EXPECT_EQ(second.row_text(1), "Line:");
  EXPECT_EQ(second.row_text(2), "CAUTION: Auto Disconnect in (TWO) minutes!");
  EXPECT_EQ(second.row_text(3), "x");
}

TEST_F(InputTest, AnAnswerStopsGrowingAtTheLongestText) {
  rig.machine.line.type(std::string(morvane::toolkit::kLongestAnswer + 10, 'z') + "\r");
  rig.s.OUTTEXT_S = "";
  rig.s.SCREENON = 0;
  morvane::toolkit::IN_PUT(rig.s);
  EXPECT_EQ(rig.s.ANSWER_S.size(), morvane::toolkit::kLongestAnswer)
      << "and the return still ended it";
}

}  // namespace
