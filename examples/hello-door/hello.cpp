// The door's flow: every line goes out through OUT_PUT and the answer comes
// in through IN_PUT, so the sysop's keys, the status rows, the time limits
// and the chat all work here as in any door.
#include "hello.h"

void hello_main(toolkit::Session& s) {
  s.PROGNAME_S = "Hello Door";
  s.PROGB_S = "HELLO";
  s.PROGVER_S = "1.0";
  s.NODESTATE = 1;  // no node lock: any number of nodes at once
  toolkit::INITIALIZE(s);
  s.channel1.reset();  // HELLO.CFG has no lines of the door's own

  toolkit::CLEAR_SCREEN(s);
  s.FORECOLOR = 6;
  s.OUTTEXT_S = "Hello, " + s.FULLNAME_S + "!";
  toolkit::OUT_PUT(s);
  toolkit::OUT_PUT(s);  // an empty line

  s.FORECOLOR = 3;
  s.OUTTEXT_S = "Your favourite word? ";
  s.INCASE = 0;  // the answer as typed
  toolkit::IN_PUT(s);

  s.FORECOLOR = 2;
  s.OUTTEXT_S = "You said \"" + s.ANSWER_S + "\". A fine word.";
  toolkit::OUT_PUT(s);
  toolkit::DOOR_CLOSE(s);
}
