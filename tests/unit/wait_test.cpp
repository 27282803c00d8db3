// The one wait step: the scripted fake wait the other tests stand on, a
// write held up by a caller who does not read, during which the sysop's keys
// still act, and how seldom an idle caller's loop wakes.
#include "morvane/toolkit/wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "morvane/testing/fake_wait.h"
#include "morvane/toolkit/input.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/text_display.h"
#include "tests/support/console_rig.h"

namespace {

using morvane::testing::FakeMachine;
using morvane::testing_support::ConsoleRig;
namespace colour = morvane::toolkit::colour;
namespace scan = morvane::platform::scan;

std::int64_t ms(morvane::testing::FakeMachine& machine) {
  return machine.clock.monotonic_ms();
}

TEST(FakeWait, SleepsToTheNextSecondOrMinuteTheDeadlineOrTheNextScriptedMoment) {
  morvane::testing::FakeMachine machine;
  std::string played;
  machine.wait.at(2.5, [&] { played += "b"; });
  machine.wait.at(1.2, [&] { played += "a"; });
  machine.wait.at(2.5, [&] { played += "c"; });

  machine.wait.wait({});
  EXPECT_EQ(ms(machine), 1000) << "the next second";
  machine.wait.wait({.deadline_ms = 1100});
  EXPECT_EQ(ms(machine), 1100);
  machine.wait.wait({});
  EXPECT_EQ(ms(machine), 1200);
  EXPECT_EQ(played, "a");
  machine.wait.wait({});
  machine.wait.wait({});
  EXPECT_EQ(ms(machine), 2500);
  EXPECT_EQ(played, "abc") << "one moment's actions in the order given";
  EXPECT_TRUE(machine.wait.script_done());

  // By minutes (the clock started at a whole minute): to the next minute,
  // or the deadline when that comes first.
  machine.wait.wait({.clock_minutes = true});
  EXPECT_EQ(ms(machine), 60'000);
  machine.wait.wait({.deadline_ms = 60'500, .clock_minutes = true});
  EXPECT_EQ(ms(machine), 60'500);
  machine.wait.wait({.clock_minutes = true});
  EXPECT_EQ(ms(machine), 120'000);
}

TEST(FakeWait, ReturnsAtOnceForAKeyAndForCallersBytesOnlyWhenWanted) {
  morvane::testing::FakeMachine machine;
  machine.line.open("COM1:2400 ,N,8,1,DS,CD");
  machine.line.type("y");
  machine.wait.wait({.caller_input = true});
  EXPECT_EQ(ms(machine), 0);
  machine.wait.wait({});
  EXPECT_EQ(ms(machine), 1000) << "a loop that does not read the caller sleeps on";
  machine.keyboard.type("k");
  machine.wait.wait({});
  EXPECT_EQ(ms(machine), 1000);
  machine.wait.wait({.local_keys = false});
  EXPECT_EQ(ms(machine), 2000);
}

TEST(WaitStep, TheNodeIsWatchableOnceKnownAndToldWhoIsOn) {
  ConsoleRig rig;
  rig.board.drop.node = 7;
  rig.start();
  EXPECT_EQ(rig.machine.watch.node, 7) << "opened once PCBOARD.SYS named the node";
  morvane::toolkit::wait_step(rig.s);
  const morvane::platform::NodeSummary expected{"John Smith", "KravMsgs 1.0", rig.s.REMAIN_S};
  EXPECT_EQ(rig.machine.watch.summary, expected);
  EXPECT_EQ(rig.s.REMAIN_S.size(), 5u) << "HH:MM";
}

TEST(StalledLine, SysopKeysActWhileTheCallerDoesNotReadAndNothingIsReordered) {
  ConsoleRig rig;
  rig.remote_caller();
  rig.start();
  rig.s.OUTTEXT_S = "first";
  morvane::toolkit::OUT_PUT(rig.s);
  rig.machine.line.clear_sent();

  // The caller stops reading for three tries; meanwhile the sysop switches
  // the display off and on again (which sends the current colour) and types
  // a letter, which is left for the next reader.
  rig.machine.line.hold_next_write(3);
  rig.machine.keyboard.type("q");
  rig.machine.keyboard.press_extended(scan::kF9);
  rig.machine.wait.at(1.5, [&] {
    rig.machine.keyboard.read_byte();  // the door's next reader took the letter
    rig.machine.keyboard.press_extended(scan::kF9);
    rig.machine.keyboard.press_extended(scan::kF9);
  });
  rig.s.FORECOLOR = colour::kGreen;
  rig.s.OUTTEXT_S = "held line";
  morvane::toolkit::OUT_PUT(rig.s);

  EXPECT_EQ(rig.machine.line.sent(),
            "\x1b[0;1;32;40mheld line\r\n"  // the held line, whole and first
            "\x1b[0;1;33;40m")              // then what the second F9 sent
      << "F9 acted only once the letter in front of it was read";
  EXPECT_EQ(rig.s.SCREENON, 0) << "three presses: off, on, off";
  EXPECT_TRUE(rig.machine.keyboard.key_waiting() == false);

  // The next line carries its colour again, whatever the keys sent.
  rig.machine.line.clear_sent();
  rig.s.FORECOLOR = colour::kGreen;
  rig.s.OUTTEXT_S = "next";
  morvane::toolkit::OUT_PUT(rig.s);
  EXPECT_EQ(rig.machine.line.sent(), "\x1b[0;1;32;40mnext\r\n");
}

// Ten minutes of a caller who thinks at each loop that waits for the caller
// (a key every 200 s, so the inactivity limit never ends the run): each wake
// of the wait is a minute change (where the status row's clock, the bells
// and the warnings act) or a moment of the script; never a second between.
TEST(IdleWait, WakesOnlyAtMinuteChangesAndScriptedMomentsForTenMinutes) {
  struct Case {
    const char* loop;
    std::vector<double> moments;              // the script's, in seconds
    std::function<void(ConsoleRig&)> script;  // what happens at them
    std::function<void(ConsoleRig&)> run;     // the loop
  };
  auto types = [](ConsoleRig& rig, double at, std::string bytes) {
    rig.machine.wait.at(at, [&rig, bytes] { rig.machine.line.type(bytes); });
  };
  auto prompt = [](ConsoleRig& rig) {
    rig.s.OUTTEXT_S = "Command: ";
    morvane::toolkit::IN_PUT(rig.s);
  };
  const Case cases[] = {
      {"a whole-line prompt",
       {200.5, 400.5, 600.5},
       [&](ConsoleRig& rig) {
         types(rig, 200.5, "a");
         types(rig, 400.5, "b");
         types(rig, 600.5, "\r");
       },
       prompt},
      {"a chat",
       {1, 200.5, 400.5, 600.5, 601},
       [&](ConsoleRig& rig) {
         rig.machine.wait.at(1, [&rig] { rig.machine.keyboard.press_extended(scan::kF10); });
         types(rig, 200.5, "a");
         types(rig, 400.5, "b");
         rig.machine.wait.at(600.5, [&rig] { rig.machine.keyboard.type("\x1b"); });
         types(rig, 601, "\r");
       },
       prompt},
      {"the text display's page prompt",
       {200.5, 400.5, 600.5},
       [&](ConsoleRig& rig) {
         std::string text;
         for (int n = 1; n <= 100; ++n) text += "line " + std::to_string(n) + "\r\n";
         rig.machine.dir.write("LONG.TXT", text);
         types(rig, 200.5, "\r");
         types(rig, 400.5, "\r");
         types(rig, 600.5, "E");
       },
       [](ConsoleRig& rig) {
         rig.s.state().channel1.reset();
         morvane::toolkit::SHOW_FILE(rig.s, "LONG.TXT");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    ConsoleRig rig;
    rig.start_remote();
    c.script(rig);
    const std::int64_t start_ms = rig.machine.clock.monotonic_ms();
    const morvane::platform::LocalTime start = rig.machine.clock.now();
    const std::int64_t start_of_day_ms =
        ((start.hour * 60 + start.minute) * 60 + start.second) * 1000 + start.millisecond;
    rig.machine.wait.keep_wake_times();
    c.run(rig);

    EXPECT_TRUE(rig.machine.wait.script_done());
    EXPECT_TRUE(rig.machine.wait.last_request().clock_minutes);
    std::set<std::int64_t> scripted;
    for (double moment : c.moments) scripted.insert(static_cast<std::int64_t>(moment * 1000));
    const std::vector<std::int64_t>& wakes = rig.machine.wait.wake_times();
    for (std::int64_t wake : wakes) {
      const bool minute_change = (start_of_day_ms + wake - start_ms) % 60'000 == 0;
      EXPECT_TRUE(minute_change || scripted.count(wake) == 1) << "a wake at " << wake << " ms";
    }
    EXPECT_LE(wakes.size(), 10 + c.moments.size()) << "ten minute changes and the script";
    EXPECT_GE(rig.machine.clock.monotonic_ms() - start_ms, 600'000) << "ten minutes";
  }
}

// A door's own loop that counts its turns as seconds (as the guide's does)
// keeps waking each second through the same wait.
TEST(IdleWait, ADoorsOwnLoopStillWakesEachSecond) {
  ConsoleRig rig;
  rig.start_remote();
  const std::int64_t start = rig.machine.clock.monotonic_ms();
  for (int turn = 1; turn <= 3; ++turn) {
    morvane::toolkit::wait_for_caller(rig.s);
    EXPECT_EQ(rig.machine.clock.monotonic_ms() - start, 1000 * turn);
  }
}

}  // namespace
