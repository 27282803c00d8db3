// The sysop's console of the real busy door: keys typed on the sysop's
// terminal (a pseudo-terminal the door has as its standard input and output
// and controlling terminal) while the caller is on a pseudo-terminal modem.
// What the sysop's terminal shows (rendered by libvterm), what the caller's
// terminal receives, the terminal's mode, and PCBOARD.SYS afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "door/kravmsgs.h"
#include "tests/support/console_run.h"

namespace {

using morvane::testing_support::ConsoleRun;
using morvane::testing_support::expect_exit;
using morvane::testing_support::kAltN;
using morvane::testing_support::kF1;
using morvane::testing_support::kF4;
using morvane::testing_support::kF5;
using morvane::testing_support::kF7;
using morvane::testing_support::kF8;
using morvane::testing_support::kF9;
using morvane::testing_support::make_raw;
using morvane::testing_support::row_of;
using morvane::tools::DropFile;

using morvane::testing_support::kRunTimeoutMs;

const std::string kClosing = "Closing KravMsgs DOOR please wait, ";

bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

// One run of the busy door for a caller on COM1, with the sysop at a
// terminal of his own.
struct SysopRun : ConsoleRun {
  SysopRun() : ConsoleRun(MORVANE_KRAVMSGS) {}
};

TEST(SysopKeys, TogglesDuringTheFarewellReachPcboardSys) {
  SysopRun run;
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  run.start();
  ASSERT_TRUE(run.sysop_sees(kClosing)) << run.local_screen;
  // One key is served with each line the door writes after the dots.
  run.press(std::string(kF4) + std::string(kF7) + std::string(kAltN));
  run.finish();

  DropFile expected = run.drop_after();
  expected.page_bell = "-1";
  expected.alarm = "-1";
  expected.sysop_flag = "N";
  EXPECT_EQ(run.dir.read("PCBOARD.SYS"), expected.encode());
  // The sysop saw them on the status rows.
  EXPECT_NE(run.local_screen.find("(B)(A)(GR)"), std::string::npos) << run.local_screen;
  EXPECT_EQ(run.screen.alternate_screen(), false) << "the terminal's own screen is back";
}

TEST(SysopKeys, F9SwitchesTheLocalDisplayOffAndOn) {
  struct Case {
    int presses;
    const char* display;
  };
  for (const Case& c : {Case{1, " 0"}, Case{2, "-1"}}) {
    SCOPED_TRACE(c.presses);
    SysopRun run;
    if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
    run.start();
    ASSERT_TRUE(run.sysop_sees(kClosing));
    for (int n = 0; n < c.presses; ++n) run.press(kF9);
    run.finish();
    DropFile expected = run.drop_after();
    expected.display = c.display;
    EXPECT_EQ(run.dir.read("PCBOARD.SYS"), expected.encode());
    if (c.presses == 1) {
      EXPECT_EQ(run.local_screen, "") << "the display is off";
    } else {
      EXPECT_NE(run.local_screen.find("(Screen Display On)"), std::string::npos);
      EXPECT_NE(run.local_screen.find("(2400) John Smith"), std::string::npos);
    }
    // The caller saw the whole farewell either way.
    EXPECT_GT(row_of(run.caller, "Returning to Morvane Test Board."), 0);
  }
}

TEST(SysopKeys, F8FromTheNoticeSendsTheCallerBack) {
  SysopRun run;
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  make_raw(run.sysop.terminal());
  run.press(kF8);  // waiting when the door looks at the keyboard after its first line
  run.start();
  run.finish();
  SCOPED_TRACE(run.caller.text());
  const int request =
      row_of(run.caller, "Sam has requested that you return to Morvane Test Board . . .");
  ASSERT_GT(request, 0);
  EXPECT_EQ(row_of(run.caller, morvane::door::kBanner), -1) << "the notice was cut short";
  EXPECT_EQ(row_of(run.caller, "Thank you for using KravMsgs !"), request + 2);
  EXPECT_GT(row_of(run.caller, "Returning to Morvane Test Board."), request);
  EXPECT_EQ(run.dir.read("PCBOARD.SYS"), run.drop_after().encode());
  EXPECT_FALSE(run.dir.exists("MORVANE.ERR"));
}

TEST(SysopKeys, F5RunsTheShellOnTheSysopsTerminalAndComesBack) {
  SysopRun run;
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  termios before{};
  ASSERT_EQ(tcgetattr(run.sysop.terminal(), &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  // The sysop's command processor: notes the terminal's mode and leaves.
  run.dir.write("sysop-shell",
                "#!/bin/sh\n"
                "stty -a > shell-mode.txt\n"
                "echo 'in the sysop shell'\n");
  ASSERT_EQ(chmod(run.dir.file("sysop-shell").c_str(), 0755), 0);
  run.start({"COMSPEC=" + run.dir.file("sysop-shell"), "MORVANE_SYSOP_SHELL=1"});
  ASSERT_TRUE(run.sysop_sees(kClosing));
  run.press(kF5);
  // The shell has the terminal's own screen: its words are there when the
  // door takes the terminal back.
  ASSERT_TRUE(run.door->read_until(
      [&] { return run.own_screens.find("in the sysop shell") != std::string::npos; },
      kRunTimeoutMs))
      << run.screen.text();
  EXPECT_NE(run.own_screens.find("Enter EXIT to return to the KravMsgs DOOR"), std::string::npos);
  run.finish();

  const std::string mode = run.dir.read("shell-mode.txt");
  EXPECT_NE(mode.find(" icanon"), std::string::npos) << "the shell got a cooked terminal: " << mode;
  EXPECT_NE(mode.find(" echo"), std::string::npos);
  termios after{};
  ASSERT_EQ(tcgetattr(run.sysop.controller(), &after), 0);
  EXPECT_TRUE(same_mode(before, after)) << "the terminal's mode is as it was";
  EXPECT_GT(row_of(run.caller, "Sam has exited to DOS . . Please wait . ."), 0);
  EXPECT_GT(row_of(run.caller, "Sam has returned from DOS"), 0);
  EXPECT_GT(row_of(run.caller, "The KravMsgs DOOR program has been resumed . . ."), 0);
  EXPECT_GT(row_of(run.caller, "Returning to Morvane Test Board."), 0);
}

// Without the sysop's setting F5 starts nothing: the keyboard at the door
// may be the caller's. Row 25 says so, and the door goes on.
TEST(SysopKeys, F5WithoutTheSettingStartsNoShell) {
  SysopRun run;
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  run.dir.write("sysop-shell", "#!/bin/sh\necho ran > shell-ran.txt\n");
  ASSERT_EQ(chmod(run.dir.file("sysop-shell").c_str(), 0755), 0);
  run.start({"COMSPEC=" + run.dir.file("sysop-shell")});
  ASSERT_TRUE(run.sysop_sees(kClosing));
  run.press(kF5);
  ASSERT_TRUE(run.sysop_sees("Shell NOT Enabled: set MORVANE_SYSOP_SHELL=1")) << run.local_screen;
  run.finish();
  EXPECT_FALSE(run.dir.exists("shell-ran.txt")) << "a shell ran";
  EXPECT_EQ(row_of(run.caller, "has exited to DOS"), -1);
  EXPECT_GT(row_of(run.caller, "Returning to Morvane Test Board."), 0);
  EXPECT_EQ(run.dir.read("PCBOARD.SYS"), run.drop_after().encode());
}

TEST(SysopKeys, F9AndF8ActWhileTheCallerTakesNoBytes) {
  SysopRun run;
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  // The caller's line is stopped, as a caller's XOFF or a dropped CTS stops
  // it: not one byte of the door's first line can go out until it starts
  // again. (Filling what the terminal holds instead is not a firm hold: the
  // kernel moves bytes on between its buffers later and makes room again.)
  ASSERT_EQ(tcflow(run.modem.terminal(), TCOOFF), 0);
  run.start({}, false);
  run.press(kF1);
  ASSERT_TRUE(run.sysop_sees("Morvane 3.6")) << "keys are served while the line is held up";
  run.press(kF9);
  ASSERT_TRUE(run.door->read_until([&] { return run.local_screen.empty(); }, kRunTimeoutMs))
      << run.local_screen;
  run.press(kF8);
  ASSERT_TRUE(run.keys_taken());
  ASSERT_EQ(tcflow(run.modem.terminal(), TCOON), 0);
  run.read_caller();  // the caller reads again
  run.finish();

  const std::string text = run.caller.text();
  SCOPED_TRACE(text);
  EXPECT_GT(row_of(run.caller, "Sam has requested that you return to Morvane Test Board . . ."), 0);
  EXPECT_EQ(text.find(morvane::door::kBanner), std::string::npos)
      << "F8 acted before the door's first line";
  EXPECT_GT(row_of(run.caller, "Returning to Morvane Test Board."), 0);
  DropFile expected = run.drop_after();
  expected.display = " 0";
  EXPECT_EQ(run.dir.read("PCBOARD.SYS"), expected.encode());
}

}  // namespace
