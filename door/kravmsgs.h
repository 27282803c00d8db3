// KRAVMSGS, the busy door: tells a caller that the door they asked for is in
// use on another node, then hands them back to the board.
#pragma once

#include "morvane/toolkit/door_interface.h"
#include "morvane/toolkit/session.h"

namespace morvane::door {

// Who the busy door is: KravMsgs 1.0, any number of nodes at once.
extern const Identity kIdentity;

// The busy door's main flow over a session, the long way: the identity set,
// INITIALIZE, the notice, DOOR_CLOSE. Ends the run (never returns).
[[noreturn]] void kravmsgs_main(toolkit::Session& s);

// The notice, after a whole start-up: channel #1 closed, both screens
// cleared, the banner and "This Door Is Currently Being Used, PLEASE Try
// Later . . .". The program runs it between morvane::run()'s start and its
// farewell.
void kravmsgs_notice(toolkit::Session& s);

// "Morvane 3.6 for " and the credit for the build tools.
extern const char* const kBanner;

}  // namespace morvane::door
