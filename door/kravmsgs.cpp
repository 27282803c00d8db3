// The busy door's main flow: identity, start-up, the notice, the farewell.
#include "door/kravmsgs.h"

#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/startup.h"

namespace morvane::door {

const char* const kBanner = "Morvane 3.6 for C++20 on Linux, built with g++ and CMake";

void kravmsgs_main(toolkit::Session& s) {
  s.PROGNAME_S = "KravMsgs";
  s.PROGB_S = "KRAVMSGS";
  s.PROGVER_S = "1.0";
  // Any number of nodes may show the notice at once.
  s.NODESTATE = toolkit::node_state::kAnyNumberOfNodes;
  toolkit::INITIALIZE(s);
  toolkit::close_configuration(s);
  toolkit::CLEAR_SCREEN(s);

  s.OUTTEXT_S = " ";
  toolkit::OUT_PUT(s);
  toolkit::OUT_PUT(s);

  s.FORECOLOR = toolkit::colour::kRed;
  s.OUTTEXT_S = kBanner;
  toolkit::OUT_PUT(s);
  toolkit::OUT_PUT(s);

  s.FORECOLOR = toolkit::colour::kCyan;
  s.OUTTEXT_S = "This Door Is Currently Being Used, ";
  toolkit::OUT_NOCR(s);

  s.BLINK = 1;
  s.FORECOLOR = toolkit::colour::kYellow;
  s.OUTTEXT_S = "PLEASE Try Later . . .";
  toolkit::OUT_PUT(s);
  toolkit::OUT_PUT(s);
  toolkit::OUT_PUT(s);

  toolkit::DOOR_CLOSE(s);
}

}  // namespace morvane::door
