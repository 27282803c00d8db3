// Line output: every line the door shows goes through OUT_PUT.
//
// OUT_PUT writes OUTTEXT_S as a complete line to the caller's line (#3) and the
// console (#4) with the one-shot line attributes (FORECOLOR, BACKCOLOR, BOLD,
// BLINK, BELL, TABCOL, CENTER, ROWPOS/COLPOS), polls the sysop keyboard once
// and lets TIME_UPDATE catch up, then resets the attributes to their defaults.
// OUT_NOCR leaves the line open; LOCAL_PUT / LOCAL_NOCR write LOCALTEXT_S to
// the console only.
//
// The line attributes and their defaults: FORECOLOR colour::kYellow (3),
// BACKCOLOR colour::kBlack (0), BOLD 1, BLINK 0, BELL 0, TABCOL 1 (no tab),
// CENTER 0, ROWPOS/COLPOS none. Each line uses them once and leaves the
// defaults behind.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Writes OUTTEXT_S as a whole line (CR LF) to the caller and the console,
// looks once at the sysop's keyboard (an extended key goes to SYSOP_KEYS)
// and lets TIME_UPDATE catch up. Reads: OUTTEXT_S, the line attributes,
// LOCALMODE, SCREENON, GRAPHICS, WINBOTTOM. Sets: OUTTEXT_S and LOCALTEXT_S
// (emptied), the line attributes back to their defaults, COLORSEQ_S,
// LOCALSEQ_S, KEY_S (an ordinary key pressed meanwhile), KEYBUF_S,
// CURROW/CURCOL/CURPAGE, RETRIES (0).
void OUT_PUT(Session& s);
// The same without the line end: the next output goes on on the same line;
// MUSIC_S goes to the caller ahead of the colours. No look at the keyboard,
// no time update. Reads: OUTTEXT_S, MUSIC_S, the line attributes,
// LOCALMODE, SCREENON, GRAPHICS. Sets: OUTTEXT_S, LOCALTEXT_S and MUSIC_S
// (emptied), the line attributes back to their defaults, COLORSEQ_S,
// LOCALSEQ_S, CURROW/CURCOL/CURPAGE.
void OUT_NOCR(Session& s);
// LOCALTEXT_S as a whole line on the console only, never to the caller
// (with a bell only for a local caller). Reads: LOCALTEXT_S, the line
// attributes, SCREENON, LOCALMODE, WINBOTTOM. Sets: LOCALTEXT_S (emptied),
// the line attributes back to their defaults, COLORSEQ_S and LOCALSEQ_S
// (emptied), CURROW/CURCOL/CURPAGE, RETRIES (0).
void LOCAL_PUT(Session& s);
// The same without the line end. Reads and sets as LOCAL_PUT, but RETRIES.
void LOCAL_NOCR(Session& s);
// Centres `text` in place in a field of 79 columns (the spare blank in
// front when the room is odd; a longer text is cut at 79). Sets: `text`,
// TABCOL and CENTER (0).
void CENTER_LINE(Session& s, Bytes& text);
// Scrolls the local window (rows 1 to WINBOTTOM) up one line when the cursor
// has gone below it. Reads: WINBOTTOM, SCREENON. Sets:
// CURROW/CURCOL/CURPAGE.
void WINDOW_SCROLL(Session& s);

// One coloured piece of a line: FORECOLOR = colour (a colour:: value),
// OUTTEXT_S = text, then OUT_NOCR (the line stays open) or OUT_PUT (the line
// ends with it). Reads and sets what OUT_NOCR and OUT_PUT read and set.
void put_piece(Session& s, int colour, const Bytes& text);
void put_line(Session& s, int colour, const Bytes& text);

}  // namespace morvane::toolkit
