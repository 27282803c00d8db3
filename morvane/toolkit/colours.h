// Colour and cursor sequences for the caller and the console.
//
// COLOR_SEQ builds COLORSEQ_S (caller, when GRAPHICS is 1) and LOCALSEQ_S
// (console, after the DISPMODE / LOCALFORE rules) only when FORECOLOR,
// BACKCOLOR, BOLD or BLINK differ from the last-built values (LASTFORE ...);
// setting LASTFORE to -1 forces the next build. CURSOR_SEQ puts a position
// sequence in front of both when ROWPOS 1-23 and COLPOS 1-79 are requested,
// places the console cursor, negates the request and sets TABCOL to 0.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Builds the colour sequences of the next line, only when its look differs
// from the last one built. Reads: FORECOLOR, BACKCOLOR, BOLD, BLINK, the
// last-built LASTFORE, LASTBACK, LASTBOLD, LASTBLINK, GRAPHICS, DISPMODE,
// LOCALFORE, ESC_S. Sets: COLORSEQ_S (empty for a caller who takes no ANSI),
// LOCALSEQ_S, LASTFORE, LASTBACK, LASTBOLD, LASTBLINK; FORECOLOR and
// BACKCOLOR as DISPMODE -1 and equal colours change them.
void COLOR_SEQ(Session& s);
// Puts a cursor-position sequence in front of both colour sequences when
// ROWPOS 1 to 23 and COLPOS 1 to 79 ask for one, and places the local
// cursor there. Reads: ROWPOS, COLPOS, CURSORON, ESC_S. Sets: COLORSEQ_S,
// LOCALSEQ_S, ROWPOS and COLPOS (negated: the request is used up), TABCOL
// (0), CURROW/CURCOL/CURPAGE.
void CURSOR_SEQ(Session& s);

}  // namespace morvane::toolkit
