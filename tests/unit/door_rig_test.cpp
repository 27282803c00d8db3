// The testing kit's rig: a whole session of a door on fakes, its timeline
// played as the door waits, and what it leaves to be read: both screens,
// the caller's bytes, the board's files, the exit code and the clock.
#include "morvane/testing/door_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/door.h"
#include "morvane/platform/keyboard/keyboard.h"

namespace {

using morvane::testing::CellLook;
using morvane::testing::DoorRig;

// A door of a door author's: a greeting, one question, the answer, the close.
void ask_door(morvane::toolkit::Session& s) {
  // The names are set before INITIALIZE, which starts the session. The tests read them back from
  // the screens: the status row holds "Ask 2.1", and the farewell names "Ask" twice.
  s.PROGNAME_S = "Ask";
  s.PROGB_S = "ASK";
  s.PROGVER_S = "2.1";
  s.NODESTATE = morvane::toolkit::node_state::kAnyNumberOfNodes;
  morvane::toolkit::INITIALIZE(s);
  morvane::toolkit::close_configuration(s);
  morvane::toolkit::put_line(s, morvane::toolkit::colour::kCyan,
                             "Hello, " + s.FULLNAME_S + " (" + s.DOORPARMS_S + ")");
  s.FORECOLOR = morvane::toolkit::colour::kYellow;
  s.OUTTEXT_S = "Your word? ";
  // With 0 here the answer keeps the case it was typed in: "Zanzibar" comes back as "Word:
  // Zanzibar".
  s.INCASE = 0;
  // Shows OUTTEXT_S, waits until Enter and leaves what was typed in ANSWER_S. This wait is what
  // gives the rig's timeline time to play.
  morvane::toolkit::IN_PUT(s);
  morvane::toolkit::put_line(s, morvane::toolkit::colour::kGreen, "Word: " + s.ANSWER_S);
  morvane::toolkit::DOOR_CLOSE(s);
}

// GoogleTest builds the fixture anew for each test, so no test sees another's timeline, board or
// screens.
struct DoorRigTest : ::testing::Test {
  DoorRig rig;
  void SetUp() override {
    rig.board.remote_caller();
    // The door sees these words joined by a space in DOORPARMS_S, hence "(FAST MODE)" in the
    // greeting.
    rig.words = {"FAST", "MODE"};
  }
};

TEST_F(DoorRigTest, RunsAWholeSessionAndLeavesBothScreensAndTheBoardsFiles) {
  // The timeline is filled before run() is called. The "\r" is Enter, without which the question
  // would stay open.
  rig.caller_types(1.5, "Zanzibar\r");
  EXPECT_EQ(rig.run(ask_door), 0);
  EXPECT_GE(rig.seconds(), 1.5) << "the clock went on to the caller's answer";
  EXPECT_LT(rig.seconds(), 60) << "and on through the farewell only";

  const morvane::testing::CallerScreen caller = rig.caller_screen();
  const int hello = caller.row_of("Hello, John Smith (FAST MODE)");
  ASSERT_EQ(hello, 1) << caller.text();
  EXPECT_EQ(caller.look(hello, 1), (CellLook{.fore = 6, .bold = true}));
  EXPECT_EQ(caller.row(2), "Your word? Zanzibar");
  // Columns count from 1: "Your word? " takes 11, so the answer starts at column 12.
  EXPECT_EQ(caller.column_of(2, "Zanzibar"), 12);
  EXPECT_EQ(caller.row(3), "Word: Zanzibar");
  EXPECT_EQ(caller.look(3, 1).fore, 2);
  EXPECT_EQ(caller.count("Ask"), 2) << "the farewell names the door twice";
  // The same look as sent bytes: 1 is bold, 36 is 30 + 6 (the foreground 6 read above) and 40 is
  // background 0.
  EXPECT_NE(rig.caller_bytes().find("\x1b[0;1;36;40mHello"), std::string::npos);

  const morvane::testing::ScreenReader local = rig.local_screen();
  EXPECT_EQ(local.rows(1, 3), caller.rows(1, 3)) << "the sysop sees what the caller sees";
  EXPECT_NE(local.row(24).find("Ask 2.1"), std::string::npos) << local.row(24);
  EXPECT_EQ(local.look(24, 1), (CellLook{.fore = 0, .back = 7}))
      << "the status row, black on white";

  // A session in which the sysop changes nothing leaves the drop file byte for byte as the board
  // wrote it.
  EXPECT_EQ(rig.file("PCBOARD.SYS"), rig.board.drop.encode());
  EXPECT_FALSE(rig.has_file("MORVANE.ERR"));
}

TEST_F(DoorRigTest, TimelineOfTheSysopAndTheCallerPlaysInOrder) {
  rig.sysop_presses(5, morvane::platform::scan::kF10);  // a chat while the door waits
  rig.sysop_types(6, "hi there\r");
  rig.caller_types(7, "hello sysop\r");
  // Esc has to come before second 20: while the chat is on, the caller's lines go to the chat, and
  // "late" would not answer the door's question.
  rig.sysop_types(8, "\x1b");  // Esc ends the chat
  rig.caller_types(20, "late\r");
  // Added last, though due before the caller's "late": the time given places an entry, not the
  // order of these calls.
  rig.at(10, [this] { rig.machine.keyboard.press_extended(morvane::platform::scan::kF4); });
  EXPECT_EQ(rig.run(ask_door), 0);

  const morvane::testing::CallerScreen caller = rig.caller_screen();
  // The expected time is fixed text, so it has to come from the rig's clock and not from the
  // host's.
  const int chat = caller.row_of("SysOp CHAT active at 10:00");
  // Rows count from 1. This is asserted first because a notice that was not found would pass the
  // "comes before" comparisons below.
  ASSERT_GT(chat, 0) << caller.text();
  EXPECT_LT(chat, caller.row_of(">hi there"));
  EXPECT_LT(caller.row_of(">hi there"), caller.row_of(">hello sysop"));
  EXPECT_LT(caller.row_of(">hello sysop"), caller.row_of("Word: late"));
  EXPECT_GE(rig.seconds(), 20) << "the door waited for the answer after the chat";
  // A copy of the board's drop file with one field changed: comparing the encoded whole also shows
  // that F4 altered nothing else in it.
  morvane::tools::DropFile written = rig.board.drop;
  written.page_bell = "-1";  // F4: the page bell on, written back
  EXPECT_EQ(rig.file("PCBOARD.SYS"), written.encode());
}

TEST_F(DoorRigTest, CallerWhoHangsUpEndsTheRunWithoutTheFarewell) {
  rig.caller_hangs_up(3);
  EXPECT_EQ(rig.run(ask_door), 0);
  EXPECT_LT(rig.seconds(), 5) << "the node is free within the second";
  EXPECT_FALSE(rig.caller_screen().shows("Returning to"));
  EXPECT_TRUE(rig.local_screen().shows("Carrier Lost...... Returning to Morvane Test Board"));
}

TEST_F(DoorRigTest, RefusedStartUpAndADoorThatReturns) {
  // A port the start-up refuses: the run ends with 16 before a byte goes to the caller, and the
  // reason stands on the local screen.
  rig.board.drop.comm_port = "7";
  EXPECT_EQ(rig.run(ask_door), 16);
  EXPECT_EQ(rig.caller_bytes(), "");
  EXPECT_TRUE(rig.local_screen().shows("MVnn: Invalid COM port value in PCBOARD.SYS"));

  // A second rig, since the fixture's board now holds the refused port. Its door returns without
  // DOOR_CLOSE, which run() reports as -1, apart from the exit codes 0 and 16.
  DoorRig returns;
  EXPECT_EQ(returns.run([](morvane::toolkit::Session&) {}), -1);
  EXPECT_TRUE(returns.has_file("DOOR.CFG")) << "the board is written all the same";
}

// A door that clears between its pages: every screen the caller saw can be
// read, each as it stood before the clear, and both screens at any moment.
TEST_F(DoorRigTest, EveryScreenTheCallerSawIsKept) {
  rig.caller_types(2, "x");
  rig.caller_types(4, "y");
  // "x" at second 2 ends the pause after page one and "y" at second 4 the one after page two, so
  // at second 3 page two stands on both screens.
  rig.keep_screens_at(3);
  EXPECT_EQ(rig.run({.name = "Pages", .short_name = "PAGES", .version = "1.0"},
                    [](morvane::Door& door) {
                      for (const char* page : {"Page one", "Page two", "Page three"}) {
                        door.clear();
                        door.line(page, morvane::Colour::white);
                        // The std::string makes this compare the text; two char pointers would
                        // compare as addresses. The last page has no pause, so two keys are
                        // enough.
                        if (std::string(page) != "Page three") door.pause();
                      }
                    }),
            0);
  // Three clears give three screens, not four: what stood before the first clear is not counted,
  // and the last is the screen as the run left it, farewell included.
  const std::vector<morvane::testing::ScreenShot> screens = rig.caller_screens();
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[0].row(1), "Page one");
  EXPECT_TRUE(screens[0].shows("Press <any key> to continue..."));
  EXPECT_EQ(screens[1].row(1), "Page two");
  EXPECT_FALSE(screens[1].shows("Page one"));
  EXPECT_EQ(screens[2].row(1), "Page three");
  EXPECT_TRUE(screens[2].shows("Thank you for using Pages !"));
  EXPECT_EQ(screens[2].look(1, 1), (CellLook{.fore = 7, .bold = true}));

  ASSERT_EQ(rig.moments().size(), 1u);
  const morvane::testing::Moment& at_three = rig.moments()[0];
  EXPECT_EQ(at_three.seconds, 3);
  EXPECT_EQ(at_three.caller.row(1), "Page two");
  EXPECT_EQ(at_three.local.row(1), "Page two");
  EXPECT_NE(at_three.local.row(24).find("Pages 1.0"), std::string::npos);
}

// A test one key short runs into the inactivity cut-off: the door ends as
// doors do, but the run is reported as cut off, unless the test expects it.
TEST_F(DoorRigTest, ARunCutOffIsReportedUnlessTheTestExpectsIt) {
  struct Case {
    const char* what;
    int minutes_left;
    morvane::testing::CutOffKind kind;
  };
  // The minutes decide which limit is met first: 60 leave room for five idle minutes, while 2 are
  // used up before those five have passed.
  const Case cases[] = {
      {"five idle minutes", 60, morvane::testing::CutOffKind::inactivity},
      {"the caller's time used up", 2, morvane::testing::CutOffKind::time_limit},
  };
  for (const Case& c : cases) {
    for (const bool expected : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (expected ? ", expected" : ", not expected"));
      DoorRig cut;
      cut.board.remote_caller();
      cut.board.drop.minutes_left = c.minutes_left;
      cut.caller_types(1.5, "Zanzibar");  // no Enter
      // Set before the run, as it decides whether run() returns the exit code or throws CutOff.
      cut.expect_cut_off = expected;
      if (expected) {
        EXPECT_EQ(cut.run(ask_door), 0);
      } else {
        try {
          cut.run(ask_door);
          ADD_FAILURE() << "no CutOff thrown";
        } catch (const morvane::testing::CutOff& cut_off) {
          EXPECT_EQ(cut_off.kind(), c.kind);
          EXPECT_NE(std::string(cut_off.what()).find("expect_cut_off"), std::string::npos);
        }
      }
      // Checked on both paths: after a throw the rig can still be read, and the door has said its
      // farewell to the caller either way.
      EXPECT_EQ(cut.cut_off(), c.kind);
      EXPECT_TRUE(cut.caller_screen().shows("Returning to Morvane Test Board."));
    }
  }
  // The fixture's own rig, unused by the loop, shows the other side: with Enter typed, no cut-off
  // is recorded and nothing is thrown.
  rig.caller_types(1.5, "Zanzibar\r");
  EXPECT_EQ(rig.run(ask_door), 0);
  EXPECT_EQ(rig.cut_off(), morvane::testing::CutOffKind::none);
}

}  // namespace
