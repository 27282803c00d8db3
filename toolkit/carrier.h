// Carrier watch and screen clearing.
//
// CARRIER_CHECK reads the modem status before every write to the caller: when
// carrier detect is gone it closes the line, raises DTR, tells the sysop on
// the console, removes the node-lock file this run holds and ends the run
// (exit code 0, no farewell, no write-back).
// CLEAR_SCREEN clears the caller's screen (form feed, and CLS_S for graphics
// callers) and the local window together and re-sends the current colours.
#pragma once

#include "morvane/toolkit/session.h"

namespace toolkit {

void CARRIER_CHECK(Session& s);
void CLEAR_SCREEN(Session& s);

}  // namespace toolkit
