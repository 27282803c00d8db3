// The one wait step: the scripted fake wait the other tests stand on, and a
// write held up by a caller who does not read, during which the sysop's keys
// still act.
#include "morvane/toolkit/wait.h"

#include <gtest/gtest.h>

#include "morvane/testing/fake_machine.h"
#include "morvane/testing/fake_wait.h"
#include "morvane/tests/support/console_rig.h"
#include "morvane/toolkit/output.h"

namespace {

using morvane::testing::FakeMachine;
using testing_support::ConsoleRig;
namespace scan = toolkit::scan;

std::int64_t ms(morvane::testing::FakeMachine& machine) {
  return machine.clock.monotonic_ms();
}

TEST(FakeWait, SleepsToTheNextSecondTheDeadlineOrTheNextScriptedMoment) {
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
  toolkit::wait_step(rig.s);
  const platform::NodeSummary expected{"John Smith", "KravMsgs 1.0", rig.s.REMAIN_S};
  EXPECT_EQ(rig.machine.watch.summary, expected);
  EXPECT_EQ(rig.s.REMAIN_S.size(), 5u) << "HH:MM";
}

TEST(StalledLine, SysopKeysActWhileTheCallerDoesNotReadAndNothingIsReordered) {
  ConsoleRig rig;
  rig.remote_caller();
  rig.start();
  rig.s.OUTTEXT_S = "first";
  toolkit::OUT_PUT(rig.s);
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
  rig.s.FORECOLOR = 2;
  rig.s.OUTTEXT_S = "held line";
  toolkit::OUT_PUT(rig.s);

  EXPECT_EQ(rig.machine.line.sent(),
            "\x1b[0;1;32;40mheld line\r\n"  // the held line, whole and first
            "\x1b[0;1;33;40m")              // then what the second F9 sent
      << "F9 acted only once the letter in front of it was read";
  EXPECT_EQ(rig.s.SCREENON, 0) << "three presses: off, on, off";
  EXPECT_TRUE(rig.machine.keyboard.key_waiting() == false);

  // The next line carries its colour again, whatever the keys sent.
  rig.machine.line.clear_sent();
  rig.s.FORECOLOR = 2;
  rig.s.OUTTEXT_S = "next";
  toolkit::OUT_PUT(rig.s);
  EXPECT_EQ(rig.machine.line.sent(), "\x1b[0;1;32;40mnext\r\n");
}

}  // namespace
