// Line output: every line the door shows goes through OUT_PUT.
//
// OUT_PUT writes OUTTEXT_S as a complete line to the caller's line (#3) and the
// console (#4) with the one-shot line attributes (FORECOLOR, BACKCOLOR, BOLD,
// BLINK, BELL, TABCOL, CENTER, ROWPOS/COLPOS), polls the sysop keyboard once
// and lets TIME_UPDATE catch up, then resets the attributes to their defaults.
// OUT_NOCR leaves the line open; LOCAL_PUT / LOCAL_NOCR write LOCALTEXT_S to
// the console only.
//
// Reads: OUTTEXT_S, LOCALTEXT_S, MUSIC_S, the line attributes, LOCALMODE,
// SCREENON, WINBOTTOM. Sets: the attributes back to defaults, KEY_S, KEYBUF_S,
// CURROW/CURCOL/CURPAGE, RETRIES.
#pragma once

#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/session.h"

namespace toolkit {

void OUT_PUT(Session& s);
void OUT_NOCR(Session& s);
void LOCAL_PUT(Session& s);
void LOCAL_NOCR(Session& s);
// Centres `text` in place in a field of 79 columns; clears TABCOL and CENTER.
void CENTER_LINE(Session& s, Bytes& text);
// Scrolls the local window up one line when the cursor is below WINBOTTOM.
void WINDOW_SCROLL(Session& s);

// One coloured piece of a line: FORECOLOR = colour, OUTTEXT_S = text, then
// OUT_NOCR (the line stays open) or OUT_PUT (the line ends with it).
void put_piece(Session& s, int colour, const Bytes& text);
void put_line(Session& s, int colour, const Bytes& text);

}  // namespace toolkit
