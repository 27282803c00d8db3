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

namespace toolkit {

void COLOR_SEQ(Session& s);
void CURSOR_SEQ(Session& s);
// The console cursor back where the caller's text goes on (CURROW, CURCOL),
// shown or hidden as CURSORON says in the shape CURSTART / CURSTOP; then
// CURROW, CURCOL and CURPAGE read back from the screen.
void put_cursor_back(Session& s);

}  // namespace toolkit
