// The busy door's main flow: identity, start-up, the notice, the farewell.
#include "door/kravmsgs.h"

#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/startup.h"

namespace morvane::door {

// Shows a caller one fixed notice, asking nothing. Text, colour and blink pass to the output
// routines through fields of the shared Session, so each is set before the call that prints it.
// kravmsgs_notice needs a session already started.
const char* const kBanner = "Morvane 3.6 for C++20 on Linux, built with g++ and CMake";

const Identity kIdentity{
    .name = "KravMsgs",
    .short_name = "KRAVMSGS",
    .version = "1.0",
    // Any number of nodes may show the notice at once.
    .one_node_at_a_time = false,
    .about =
        "the busy door: tells a caller that the door they asked for is in use\n"
        "on another node, then hands them back to the board."};

void kravmsgs_main(toolkit::Session& s) {
  s.PROGNAME_S = kIdentity.name;
  s.PROGB_S = kIdentity.short_name;
  s.PROGVER_S = kIdentity.version;
  // Set by hand, not derived from kIdentity.one_node_at_a_time: change the two together.
  s.NODESTATE = toolkit::node_state::kAnyNumberOfNodes;
  toolkit::INITIALIZE(s);
  kravmsgs_notice(s);
  // Must not come back: this function is [[noreturn]], so reaching its end would be undefined
  // behaviour.
  toolkit::DOOR_CLOSE(s);
}

void kravmsgs_notice(toolkit::Session& s) {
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

  // Set only after the cyan half is out, so that half doesn't take the blink; nothing here resets
  // it afterwards.
  s.BLINK = 1;
  s.FORECOLOR = toolkit::colour::kYellow;
  s.OUTTEXT_S = "PLEASE Try Later . . .";
  toolkit::OUT_PUT(s);
  toolkit::OUT_PUT(s);
  toolkit::OUT_PUT(s);
}

}  // namespace morvane::door
