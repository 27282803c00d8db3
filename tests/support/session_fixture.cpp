/*
 * Fills a session by hand with the values that routines run after start-up read, and opens the
 * fake machine's line for a remote caller. The caller setup decides between the local and the
 * remote form.
 */
#include "tests/support/session_fixture.h"

#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/startup.h"

namespace morvane::testing_support {

void fill_session(toolkit::Session& s, morvane::testing::FakeMachine& machine, CallerSetup setup) {
  // Comes first, so that the fixed texts and the caller's settings below stand over the start
  // values.
  toolkit::set_start_values(s);
  s.BBSTYPE_S = "PCBoard";
  s.BBSNAME_S = "The Test Board";
  s.PROGNAME_S = "KravMsgs";
  s.PROGB_S = "KRAVMSGS.";
  s.FIRSTNAME_S = "John";
  s.CURSTART = s.CURSTOP = 7;
  s.SCREENON = setup.screen_on ? 1 : 0;
  s.GRAPHICS = setup.graphics ? 1 : 0;
  s.LOCALMODE = s.LOCALUSER = setup.local ? 1 : 0;
  s.NODESTATE = toolkit::node_state::kAnyNumberOfNodes;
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
  // Follows CLOCK_TEXT, so that the marks match the session's clock fields as that call leaves
  // them.
  s.STARTSECS = s.LASTKEYSECS = s.SECSNOW;
  s.LASTCLOCK_S = s.TIMENOW_S;
}

void default_look_sent(toolkit::Session& s) {
  s.LASTFORE = toolkit::colour::kYellow;
  s.LASTBACK = toolkit::colour::kBlack;
  s.LASTBOLD = 1;
  s.LASTBLINK = 0;
}

}  // namespace morvane::testing_support
