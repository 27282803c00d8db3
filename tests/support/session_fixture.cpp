#include "tests/support/session_fixture.h"

#include "toolkit/clock.h"

namespace testing_support {

void fill_session(toolkit::Session& s, FakeMachine& machine, CallerSetup setup) {
  s.CR_S = "\r";
  s.LF_S = "\n";
  s.ESC_S = "\x1b";
  s.CLS_S = s.ESC_S + "[2J";
  s.REVERSE_S = s.ESC_S + "[0;30;47m";
  s.BBSTYPE_S = "PCBoard";
  s.BBSNAME_S = "The Test Board";
  s.PROGNAME_S = "KravMsgs";
  s.PROGB_S = "KRAVMSGS.";
  s.FIRSTNAME_S = "John";
  s.TABCOL = 1;
  s.BOLD = 1;
  s.FORECOLOR = 3;
  s.INCASE = 1;
  s.STATUSPAGE = 2;
  s.WINBOTTOM = 23;
  s.CURSTART = s.CURSTOP = 7;
  s.SCREENON = setup.screen_on ? 1 : 0;
  s.GRAPHICS = setup.graphics ? 1 : 0;
  s.LOCALMODE = s.LOCALUSER = setup.local ? 1 : 0;
  s.trap_in_force = true;
  s.console_open = true;
  s.NODESTATE = 1;
  if (!setup.local) {
    s.COMPORT_S = "1";
    s.MCRPORT = 0x3FC;
    s.MSRPORT = 0x3FE;
    machine.line.open("COM1:2400 ,N,8,1,DS,CD");
    s.USEPUT = 1;
  }
  machine.screen.set_cursor(1, 1);
  // The status row's clock stands at the present minute, as start-up leaves it.
  toolkit::CLOCK_TEXT(s);
  s.STARTSECS = s.LASTKEYSECS = s.SECSNOW;
  s.LASTCLOCK_S = s.TIMENOW_S;
}

}  // namespace testing_support
