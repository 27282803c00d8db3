// The sysop's keys on a session just after start-up: what each key does to
// the status rows, the drop-file switches, the caller's screen and the
// session, and the pause that serves them.
#include "morvane/toolkit/sysop_keys.h"

#include <gtest/gtest.h>

#include "morvane/platform/failure.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/status.h"
#include "tests/support/console_rig.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing::exit_code_of;
using morvane::testing_support::ConsoleRig;
using morvane::testing_support::kStatusColour;
using morvane::testing_support::VtermScreen;
namespace scan = morvane::platform::scan;

// What the caller's terminal shows of everything sent so far.
struct CallerScreen : VtermScreen {
  // Takes the bytes sent up to its construction; what goes out later is not shown, so build it
  // after the output under test.
  explicit CallerScreen(const ConsoleRig& rig) : VtermScreen(25, 80, Encoding::Cp437) {
    feed(rig.machine.line.sent());
  }
};

// Rows count from 1, so 0 can stand for a text that was not found. Tests that go on to use the row
// check for this first.
int row_of(const VtermScreen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row)
    if (screen.row_text(row).find(text) != std::string::npos) return row;
  return 0;
}

TEST(SysopToggles, F4AndF7FlipTheirSwitchAndRedrawOnlyTheFlagGroup) {
  struct Case {
    int key;
    morvane::Bytes morvane::toolkit::Session::*field;
    morvane::Bytes morvane::toolkit::Session::*tag;
    const char* mark;
    int offset;  // of the mark in the flag group
  };
  const Case cases[] = {
      {scan::kF4, &morvane::toolkit::Session::PAGEBELL_S, &morvane::toolkit::Session::BELLTAG_S,
       "(B)", 0},
      {scan::kF7, &morvane::toolkit::Session::ALARM_S, &morvane::toolkit::Session::ALARMTAG_S,
       "(A)", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    ConsoleRig rig;
    rig.start();
    rig.machine.screen.put(25, 3, {'#', kStatusColour});  // gone if row 25 were redrawn
    rig.key(c.key);
    EXPECT_EQ(rig.s.*c.field, "-1");
    EXPECT_EQ(rig.s.*c.tag, c.mark);
    EXPECT_EQ(rig.at(25, rig.s.FLAGCOL + c.offset, 3), c.mark);
    EXPECT_EQ(rig.at(25, 3, 1), "#");
    EXPECT_TRUE(rig.s.KEY_S.empty()) << "nothing reaches the caller's input";
    EXPECT_EQ(rig.s.STATUSPAGE, 2);
    rig.key(c.key);
    EXPECT_EQ(rig.s.*c.field, " 0");
    EXPECT_EQ(rig.at(25, rig.s.FLAGCOL + c.offset, 3), "   ");
  }
}

TEST(SysopToggles, OnAnotherPageRow25BecomesTheStandardPage) {
  ConsoleRig rig;
  rig.start();
  rig.key(scan::kPgDn);  // page 4 writes rows 24 and 25
  const std::string row24 = rig.row(24);
  // Page 4 has no flag group to update in place, so the whole of row 25 is drawn as the standard
  // page.
  rig.key(scan::kF4);
  EXPECT_EQ(rig.row(24), row24) << "row 24 stays as page 4 drew it";
  EXPECT_EQ(rig.at(25, 3, 10), "(12-22-90)");
  EXPECT_EQ(rig.at(25, rig.s.FLAGCOL, 3), "(B)");

  ConsoleRig odd;
  odd.board.drop.page_bell = "XX";  // neither on nor off: nothing is toggled
  odd.start();
  odd.key(scan::kF4);
  EXPECT_EQ(odd.s.PAGEBELL_S, "XX");
  // The key is used up even though it changed nothing, so it does not become input.
  EXPECT_TRUE(odd.s.KEY_S.empty());
}

// Each key sets its own letter, also over the other one, and clears it when it is already there. A
// flag that is neither blank, N nor X stays as it is.
TEST(SysopFlag, AltNAndAltXCycleTheFlagShownOnRow24) {
  struct Case {
    const char* before;
    int key;
    const char* after;
  };
  const Case cases[] = {
      {" ", scan::kAltN, "N"}, {"N", scan::kAltN, " "}, {"X", scan::kAltN, "N"},
      {" ", scan::kAltX, "X"}, {"N", scan::kAltX, "X"}, {"X", scan::kAltX, " "},
      {"Q", scan::kAltN, "Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " " + std::to_string(c.key));
    ConsoleRig rig;
    rig.board.drop.sysop_flag = c.before;
    rig.start();
    rig.key(c.key);
    EXPECT_EQ(rig.s.SYSOPFLAG_S, c.after);
    EXPECT_EQ(rig.at(24, 73, 1), c.after);
    // The flag blinks for whatever is not blank, so the unchanged Q blinks too.
    EXPECT_EQ(rig.attr(24, 73), std::string(c.after) == " " ? kStatusColour : 0xF0);
    EXPECT_EQ(rig.s.STATUSPAGE, 2) << "page 7 only for the one drawing";
  }
}

TEST(SysopPages, KeysShowTheirPagesOnceAndBringRow24Back) {
  ConsoleRig rig;
  rig.start();
  rig.key(scan::kF1);
  EXPECT_EQ(rig.at(25, 2, 11), "Morvane 3.6");
  // A mark put into the drawn page: a second drawing of page 5 would wipe it out.
  rig.machine.screen.put(25, 30, {'#', kStatusColour});
  rig.key(scan::kF1);
  EXPECT_EQ(rig.at(25, 30, 1), "#") << "page 5 is not drawn twice";

  rig.key(scan::kF3);
  // 26 blanks put the message at column 27.
  EXPECT_EQ(rig.row(25), std::string(26, ' ') + "Function Key NOT Operational");
  EXPECT_EQ(rig.s.STATUSPAGE, 0);

  rig.key(scan::kPgUp);
  // Page 3 has written over row 24. The 0 records that, so that a later key knows it has to put
  // the caller's row back.
  EXPECT_EQ(rig.s.ROW24SHOWN, 0);
  EXPECT_EQ(rig.at(24, 15, 3), "(M1");
  rig.key(scan::kHome);  // row 24 back, then the key help
  EXPECT_EQ(rig.s.ROW24SHOWN, 1);
  EXPECT_EQ(rig.at(24, 3, 12), "(Local) John");
  EXPECT_EQ(rig.at(25, 2, 9), "(F4)=Page");
  rig.key(scan::kEnd);
  EXPECT_EQ(rig.at(25, 3, 10), "(12-22-90)");

  // End must do the same restoring on its own, without Home in between.
  rig.key(scan::kPgDn);
  rig.key(scan::kEnd);
  EXPECT_EQ(rig.at(24, 3, 12), "(Local) John") << "End puts row 24 back after page 4";
  EXPECT_EQ(rig.s.STATUSPAGE, 2);
}

TEST(SysopKeys, KeysOutsideTheTableStayForTheTypeAhead) {
  ConsoleRig rig;
  rig.start();
  rig.key(scan::kLeft);
  EXPECT_EQ(rig.s.KEY_S, "K");
  rig.machine.keyboard.press_extended(scan::kLeft);
  rig.s.OUTTEXT_S = "a line";
  morvane::toolkit::OUT_PUT(rig.s);
  EXPECT_EQ(rig.s.KEYBUF_S, "K");
}

TEST(SysopDisplay, F9SwitchesTheLocalScreenOffAndOnButNotDuringAChat) {
  ConsoleRig rig;
  rig.remote_caller();
  rig.start();
  rig.s.OUTTEXT_S = "before";
  morvane::toolkit::OUT_PUT(rig.s);
  rig.key(scan::kF9);
  EXPECT_EQ(rig.s.SCREENON, 0);
  EXPECT_EQ(rig.s.DISPLAY_S, " 0");
  EXPECT_EQ(rig.machine.screen.text(), "");
  EXPECT_FALSE(rig.machine.screen.cursor_visible());
  rig.s.OUTTEXT_S = "while off";
  morvane::toolkit::OUT_PUT(rig.s);
  EXPECT_EQ(rig.machine.screen.text(), "");

  rig.machine.line.clear_sent();
  rig.key(scan::kF9);
  EXPECT_EQ(rig.s.SCREENON, 1);
  EXPECT_EQ(rig.s.DISPLAY_S, "-1");
  EXPECT_EQ(rig.row(1), "(Screen Display On)");
  EXPECT_EQ(rig.at(24, 3, 12), "(2400) John ");
  EXPECT_EQ(rig.machine.line.sent(), "\x1b[0;1;33;40m") << "the current colour again";

  rig.s.CHATACTIVE = 1;
  rig.key(scan::kF9);
  EXPECT_EQ(rig.s.SCREENON, 1);
  EXPECT_TRUE(rig.s.KEY_S.empty());
}

TEST(SysopBackToTheBoard, F8SendsTheCallerBackOnceAndForGood) {
  ConsoleRig rig;
  rig.remote_caller();
  rig.start();
  // The key does not return to its caller: it ends the session with exit code 0, which
  // exit_code_of catches so that the test can look at what was left behind.
  EXPECT_EQ(morvane::testing::exit_code_of([&] { rig.key(scan::kF8); }), 0);
  CallerScreen caller(rig);
  const int row = row_of(caller, "Sam has requested that you return to Morvane Test Board . . .");
  ASSERT_GT(row, 0);
  EXPECT_EQ(caller.fg(row, 1), 6);
  // The word fills columns 28 to 33, so column 29 lies inside it and must be red while the
  // sentence begins in cyan.
  EXPECT_EQ(caller.fg(row, 29), 1);  // "return "
  EXPECT_EQ(row_of(caller, "Thank you for using KravMsgs !"), row + 2);
  EXPECT_EQ(rig.s.ABORTED, 1);
  // Stays at 1 after the key, so STATUS_PAGE draws no more pages.
  EXPECT_EQ(rig.s.STATUSBUSY, 1);

  // Once F8 was pressed, F8 and F5 are refused.
  rig.machine.line.clear_sent();
  rig.key(scan::kF8);
  rig.key(scan::kF5);
  EXPECT_EQ(rig.machine.line.sent(), "");
  EXPECT_TRUE(rig.machine.shell.programs.empty());
}

TEST(SysopShell, TooLittleMemoryOrAWatcherWithoutAShellIsToldWhyAndTheDoorStays) {
  struct Case {
    const char* title;
    const char* setting;  // MORVANE_SYSOP_SHELL; null: not set
    double memory;
    bool shell_allowed;  // for the one at the keys
    const char* row25;   // row 25 as the sysop reads it, blanks at both ends trimmed
  };
  const Case cases[] = {
      {"too little memory", "1", 25000, true,
       "Insufficient memory (25000 bytes) available for DOS exit !     (Home)=Help"},
      // Not page 6: memory is not what is short.
      {"a watcher who may have no shell", "1", 1e12, false,
       "No shell for this watcher: only the door's own user or root may have one"},
      // The shell is off unless the sysop turns it on, for a watcher too.
      {"the shell not turned on", nullptr, 1e12, true,
       "Shell NOT Enabled: set MORVANE_SYSOP_SHELL=1"},
      {"the shell turned off", "0", 25000, false, "Shell NOT Enabled: set MORVANE_SYSOP_SHELL=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ConsoleRig rig;
    rig.start();
    if (c.setting != nullptr) rig.machine.process.settings["MORVANE_SYSOP_SHELL"] = c.setting;
    rig.machine.process.memory = c.memory;
    rig.machine.shell.allowed = c.shell_allowed;
    rig.key(scan::kF5);
    const std::string row25 = rig.row(25);
    EXPECT_EQ(row25.substr(row25.find_first_not_of(' ')), c.row25);
    EXPECT_EQ(rig.attr(25, 79), morvane::testing_support::kStatusColour) << "inside the 79 columns";
    EXPECT_EQ(rig.attr(25, 80), 0x07);
    EXPECT_TRUE(rig.machine.shell.programs.empty());
    EXPECT_TRUE(rig.s.KEY_S.empty());
    EXPECT_EQ(rig.s.WINBOTTOM, 23) << "the door's screen stays";
  }
}

TEST(SysopShell, RunsTheCommandProcessorAndComesBack) {
  struct Case {
    std::map<std::string, std::string> settings;
    const char* program;
  };
  const Case cases[] = {
      {{{"COMSPEC", "/opt/board/bin/sysop-shell"}, {"SHELL", "/bin/bash"}},
       "/opt/board/bin/sysop-shell"},
      {{{"SHELL", "/bin/bash"}}, "/bin/bash"},
      {{}, "/bin/sh"},
  };
  // The sysop's setting that turns the shell on.
  const std::pair<std::string, std::string> turned_on = {"MORVANE_SYSOP_SHELL", "1"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ConsoleRig rig;
    rig.remote_caller();
    rig.start();
    rig.machine.process.settings = c.settings;
    rig.machine.process.settings.insert(turned_on);
    std::string shown_meanwhile;
    rig.machine.shell.while_running = [&] { shown_meanwhile = rig.machine.screen.text(); };
    rig.key(scan::kF5);
    ASSERT_EQ(rig.machine.shell.programs, std::vector<std::string>{c.program});
    EXPECT_NE(shown_meanwhile.find("Sam has exited to DOS . . Please wait . ."), std::string::npos);
    EXPECT_NE(shown_meanwhile.find("Enter EXIT to return to the KravMsgs DOOR"), std::string::npos);
    EXPECT_EQ(shown_meanwhile.find("(2400)"), std::string::npos) << "no status rows meanwhile";
    // Back: the status rows again, and the caller is told.
    EXPECT_EQ(rig.at(24, 3, 7), "(2400) ");
    EXPECT_EQ(rig.s.WINBOTTOM, 23);
    CallerScreen caller(rig);
    EXPECT_GT(row_of(caller, "Sam has exited to DOS . . Please wait . ."), 0);
    EXPECT_GT(row_of(caller, "Sam has returned from DOS"), 0);
    EXPECT_GT(row_of(caller, "The KravMsgs DOOR program has been resumed . . ."), 0);
    EXPECT_TRUE(rig.s.KEY_S.empty());
  }
}

TEST(SysopShell, ACommandProcessorThatCannotStartIsReported) {
  ConsoleRig rig;
  rig.start();
  rig.machine.process.settings["MORVANE_SYSOP_SHELL"] = "1";
  rig.machine.shell.fail_with = morvane::platform::failure::kFileNotFound;
  EXPECT_EQ(morvane::testing::exit_code_of([&] { rig.key(scan::kF5); }), 0);
  const std::string shown = rig.machine.screen.text();
  EXPECT_NE(shown.find("MV02: File not found"), std::string::npos);
  EXPECT_NE(shown.find("Error  53 in line  60125"), std::string::npos);
  EXPECT_NE(rig.machine.dir.read("MORVANE.ERR").find("53 At Line  60125"), std::string::npos);
}

TEST(SysopColours, TheLineAfterAKeyCarriesItsColourAgain) {
  ConsoleRig rig;
  rig.remote_caller();
  rig.start();
  rig.machine.keyboard.press_extended(scan::kF1);  // pressed while the red line goes out
  rig.s.FORECOLOR = morvane::toolkit::colour::kRed;
  rig.s.OUTTEXT_S = "red line";
  morvane::toolkit::OUT_PUT(rig.s);
  rig.s.OUTTEXT_S = "default line";
  morvane::toolkit::OUT_PUT(rig.s);
  CallerScreen caller(rig);
  const int row = row_of(caller, "default line");
  ASSERT_GT(row, 0);
  EXPECT_EQ(caller.fg(row - 1, 1), 1);
  EXPECT_EQ(caller.fg(row, 1), 3) << "yellow, the default, not the red of the line before";
}

TEST(PauseTenths, EndsAtTheNextClockSecondAndServesKeysMeanwhile) {
  ConsoleRig rig;
  rig.start();
  rig.machine.clock.advance_ms(200);
  rig.machine.wait.at(0.5, [&] { rig.machine.keyboard.press_extended(scan::kF9); });
  rig.machine.wait.at(0.6, [&] { rig.machine.keyboard.type("x"); });
  rig.s.PAUSE = 4;
  morvane::toolkit::PAUSE_TENTHS(rig.s);
  EXPECT_EQ(rig.machine.clock.now().second, 1);
  EXPECT_EQ(rig.machine.clock.now().millisecond, 0);
  EXPECT_EQ(rig.s.SCREENON, 0) << "F9 acted during the pause";
  EXPECT_FALSE(rig.machine.keyboard.key_waiting()) << "the ordinary key was taken and dropped";
  EXPECT_TRUE(rig.s.KEYBUF_S.empty());

  rig.s.PAUSE = 30;  // until the third change of the second
  morvane::toolkit::PAUSE_TENTHS(rig.s);
  EXPECT_EQ(rig.machine.clock.now().second, 4);
}

}  // namespace
