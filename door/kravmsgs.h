// KRAVMSGS, the busy door: tells a caller that the door they asked for is in
// use on another node, then hands them back to the board.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::door {

// The busy door's main flow over a session; ends the run (never returns).
[[noreturn]] void kravmsgs_main(toolkit::Session& s);

// "Morvane 3.6 for " and the credit for the build tools.
extern const char* const kBanner;

}  // namespace morvane::door
