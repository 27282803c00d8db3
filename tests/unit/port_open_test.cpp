// The caller's line: the port open text, opening it, and the settings told
// when they are left aside.
#include "morvane/toolkit/port_open.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/startup.h"
#include "tests/support/test_board.h"
#include "tests/support/text_checks.h"

namespace {

using morvane::Bytes;
using morvane::testing_support::StartupRig;

using morvane::testing_support::shows;

// A session standing at the port step of start-up, its caller local.
struct PortRig : StartupRig {
  // The names and modes are set after set_start_values, so nothing it does can overwrite them. The
  // caller is local by default; tests that need the line opened set LOCALMODE to 0 themselves.
  PortRig() {
    morvane::toolkit::CLOCK_READ(s);
    morvane::toolkit::set_start_values(s);
    s.PROGNAME_S = "KravMsgs";
    s.PROGB_S = "KRAVMSGS.";
    s.BBSNAME_S = "Test Board";
    s.LOCALMODE = 1;
    s.SCREENON = 1;
    s.NODE_S = "7 ";
  }
};

TEST(PortOpenText, BuiltFromTheDropFileFields) {
  struct Case {
    Bytes comport, speed, graphics, errcorr, text;
  };
  // The text is "COM", the port, a colon, the speed, the framing and the signal options. The speed
  // keeps its padding blank, hence "2400 ,". Graphics "7" selects E,7,1 and the other values here,
  // even "Q", select N,8,1. CS is added only where the error correction field is "-1"; " 0" and
  // blanks leave it out.
  const Case cases[] = {
      {"1", "2400 ", "7", "-1", "COM1:2400 ,E,7,1,DS,CD,CS"},
      {"2", "2400 ", "7", "-1", "COM2:2400 ,E,7,1,DS,CD,CS"},
      {"1", "9600 ", "Y", " 0", "COM1:9600 ,N,8,1,DS,CD"},
      {"2", "19200", "N", "-1", "COM2:19200,N,8,1,DS,CD,CS"},
      {"1", "38400", "Q", "  ", "COM1:38400,N,8,1,DS,CD"},
  };
  for (const Case& c : cases) {
    // Each row gets its own machine and session, so no field is carried over from the row before.
    morvane::testing::FakeMachine machine;
    morvane::toolkit::Session s(machine.pc);
    s.COMPORT_S = c.comport;
    s.PORTSPEED_S = c.speed;
    s.GRMODE_S = c.graphics;
    s.ERRCORR_S = c.errcorr;
    morvane::toolkit::build_port_open_text(s);
    EXPECT_EQ(s.PORTOPEN_S, c.text);
  }
}

TEST(OpenPort, LocalCallerGetsNoLine) {
  PortRig rig;
  rig.s.LOCALMODE = 1;
  morvane::toolkit::open_port(rig.s);
  // For a local caller the port step does nothing to the line: it is not opened, USEPUT stays 0
  // and the open text is not even built.
  EXPECT_EQ(rig.machine.line.opens(), 0);
  EXPECT_EQ(rig.s.USEPUT, 0);
  EXPECT_EQ(rig.s.PORTOPEN_S, "");
}

TEST(OpenPort, CallerOnTheLineGetsItOpenedAndReportsFromNowOn) {
  PortRig rig;
  rig.s.LOCALMODE = 0;
  rig.s.COMPORT_S = "2";
  rig.s.PORTSPEED_S = "2400 ";
  rig.s.GRMODE_S = "7";
  rig.s.ERRCORR_S = "-1";
  rig.machine.line.fail_open(morvane::platform::failure::kPortTimeout);  // passes on the retry
  morvane::toolkit::open_port(rig.s);
  // One attempt failed and one succeeded, and the count is 1, so opens() counts successful
  // openings only.
  EXPECT_EQ(rig.machine.line.opens(), 1);
  EXPECT_EQ(rig.machine.line.open_text(), "COM2:2400 ,E,7,1,DS,CD,CS");
  // USEPUT goes to 1 only once the line is open; with a local caller it stays 0.
  EXPECT_EQ(rig.s.USEPUT, 1);
}

TEST(OpenPort, PortThatCannotBeOpenedIsReportedOnTheLocalScreen) {
  PortRig rig;
  rig.s.LOCALMODE = 0;
  rig.s.COMPORT_S = "1";
  rig.s.PORTSPEED_S = "2400 ";
  // Unlike the timeout above, this failure is not overcome by a retry: it ends the run.
  rig.machine.line.fail_open(morvane::platform::failure::kDeviceUnavailable);
  // open_port does not return here, so exit_code_of catches the end of the run and hands back its
  // code. A port that cannot be opened still ends with code 0, so the code alone does not show the
  // failure; the screen text does.
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::open_port(rig.s); }), 0);
  std::string screen = rig.screen();
  EXPECT_TRUE(shows(screen, "MV08: Device unavailable")) << screen;
  EXPECT_TRUE(shows(screen, "Error  68 in line  60046")) << screen;
  EXPECT_TRUE(shows(screen, "MV12: Initialization Error in INITIALIZE SUB")) << screen;
  EXPECT_TRUE(shows(screen, "MV15: Error in COM port opening sequences.")) << screen;
  // The line never opened, so the caller can be told nothing; the report is for the local screen
  // alone.
  EXPECT_TRUE(rig.machine.line.sent().empty());
}

// A line setting the drop file leaves unused, and a COM port on its default
// device because no setting names one: a line each on standard error, and
// the run goes on as it would.
TEST(OpenPort, SettingsLeftAsideAreTold) {
  // The two prefixes hold what the expected messages share. The second stops right after "COM", so
  // that each case goes on with the port number.
  const std::string local = "/srv/node1/PCBOARD.SYS: the caller is local (connect \"Local\"), so ";
  const std::string com = "/srv/node1/PCBOARD.SYS: the caller is on COM";
  // The field told lists the exact lines expected on standard error, in order; an empty list means
  // that nothing may be written.
  struct Case {
    const char* title;
    bool caller_is_local;
    Bytes comm_port;
    std::map<std::string, std::string> settings;
    std::vector<std::string> told;
  };
  // A local caller is told of a socket or stdio setting only when it is switched on: an empty
  // MORVANE_SOCKET and a MORVANE_STDIO of 0 pass in silence. A caller on a COM port is told when
  // that port's own setting is absent or empty, and the default is then ttyS0 for COM1 and ttyS1
  // for COM2. Naming COM1 does not help a caller on COM2. With a socket or stdio in use no device
  // is needed, so nothing is said.
  const Case cases[] = {
      {"local, a socket given",
       true,
       "0",
       {{"MORVANE_SOCKET", "3"}},
       {local + "MORVANE_SOCKET=3 is not used"}},
      {"local, standard input and output given, a watcher to type",
       true,
       "1",
       {{"MORVANE_STDIO", "1"}, {"MORVANE_WATCH_DIR", "/run/morvane"}},
       {local + "MORVANE_STDIO=1 is not used"}},
      {"local, the adapter's settings for a local caller",
       true,
       "0",
       {{"MORVANE_SOCKET", ""}, {"MORVANE_STDIO", "0"}, {"MORVANE_TELNET", "0"}},
       {}},
      {"local, the board's COM1 device", true, "1", {{"MORVANE_COM1", "/dev/ttyUSB0"}}, {}},
      {"COM1, no setting",
       false,
       "1",
       {},
       {com + "1 and no MORVANE_COM1 names its device, so it is /dev/ttyS0"}},
      {"COM1, an empty setting",
       false,
       "1",
       {{"MORVANE_COM1", ""}},
       {com + "1 and no MORVANE_COM1 names its device, so it is /dev/ttyS0"}},
      {"COM2, only COM1 named",
       false,
       "2",
       {{"MORVANE_COM1", "/dev/ttyUSB0"}},
       {com + "2 and no MORVANE_COM2 names its device, so it is /dev/ttyS1"}},
      {"COM1 named", false, "1", {{"MORVANE_COM1", "/dev/ttyUSB0"}}, {}},
      {"remote on a socket", false, "1", {{"MORVANE_SOCKET", "3"}}, {}},
      {"remote on standard input and output", false, "1", {{"MORVANE_STDIO", "1"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A new rig for each case keeps standard error and the count of openings from adding up across
    // cases.
    PortRig rig;
    rig.s.PCBSYS_S = "/srv/node1/PCBOARD.SYS";
    rig.s.LOCALMODE = c.caller_is_local ? 1 : 0;
    rig.s.COMPORT_S = c.comm_port;
    rig.s.PORTSPEED_S = "2400 ";
    // The whole map is replaced, so the case sees exactly the settings it lists.
    rig.machine.process.settings = c.settings;
    morvane::toolkit::open_port(rig.s);
    EXPECT_EQ(rig.machine.process.standard_error, c.told);
    // The messages are information only: whether the line is opened depends on the caller being
    // local, whatever was told.
    EXPECT_EQ(rig.machine.line.opens(), c.caller_is_local ? 0 : 1);
  }
}

// A local caller with the line on standard input and output: the run took
// no terminal, so no key could ever answer a prompt. The start-up is
// refused at once, saying why, rather than waiting out the inactivity
// cut-off at the first prompt; nothing is opened or sent.
TEST(OpenPort, ALocalCallerWithNoKeyboardIsRefused) {
  PortRig rig;
  rig.s.PCBSYS_S = "/srv/node1/PCBOARD.SYS";
  rig.s.LOCALMODE = 1;
  // MORVANE_WATCH_DIR is left out on purpose. With a watcher to type for the caller, as in the
  // table above, the same MORVANE_STDIO=1 is merely reported as unused and the run goes on.
  rig.machine.process.settings = {{"MORVANE_STDIO", "1"}};
  // Code 16 sets this refusal apart from a port that failed to open, which ends with 0.
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::open_port(rig.s); }), 16);
  // ASSERT stops the test here if nothing was written, because the next check reads element 0.
  ASSERT_EQ(rig.machine.process.standard_error.size(), 1u);
  EXPECT_NE(rig.machine.process.standard_error[0].find(
                "the run has no keyboard for the caller: write PCBOARD.SYS for a caller on a "
                "line (morvane-boardgen --caller=stdio)"),
            std::string::npos)
      << rig.machine.process.standard_error[0];
  // The reason is given twice, in different words: on standard error with the remedy, and on the
  // local screen.
  EXPECT_TRUE(shows(rig.screen(), "The caller is local, and MORVANE_STDIO=1 leaves no keyboard."));
  EXPECT_EQ(rig.machine.line.opens(), 0);
  EXPECT_TRUE(rig.machine.line.sent().empty());
}

}  // namespace
