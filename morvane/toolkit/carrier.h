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

namespace morvane::toolkit {

// Returns while the caller's carrier is present (or no port is configured:
// MSRPORT 0); otherwise ends the run with exit code 0 and does not return.
// Reads: MSRPORT, LOCALMODE, BBSNAME_S, NODESTATE. Sets, when the carrier is
// gone: LOCALTEXT_S, FORECOLOR, LASTFORE (the notice on the local screen);
// closes the line (#3) with DTR kept up.
void CARRIER_CHECK(Session& s);
// Clears the caller's screen (a form feed, and CLS_S for a caller who takes
// ANSI) and the local window, rows 1 to 23, and sends the current colours
// again, so the next line starts at the top left in FORECOLOR and BACKCOLOR.
// Reads: LOCALMODE, GRAPHICS, CLS_S, SCREENON, CURSORON, FORECOLOR,
// BACKCOLOR. Sets: WINBOTTOM, CURROW/CURCOL/CURPAGE, LASTFORE, and what
// OUT_NOCR sets (the line attributes back to their defaults).
void CLEAR_SCREEN(Session& s);

}  // namespace morvane::toolkit
