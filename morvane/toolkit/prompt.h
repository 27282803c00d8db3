// Prompts: a prompt with its option keys highlighted, and the time warning
// shown between inputs.
//
// PROMPT_PUT writes OUTTEXT_S to the caller and the console without a line
// end, highlighted by HIGH_LIGHT (the bracketed keys in colours of their
// own) for a caller who takes ANSI and on a colour console. It neither polls
// the keyboard nor runs the time update, and it leaves FORECOLOR, BACKCOLOR,
// BOLD and BELL as they are (FORECOLOR becomes LOCALFORE on a console that
// shows one colour). WARN_SHOW shows a pending time warning on a line of its
// own, in bright red with its bracketed word blinking and a bell.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// OUTTEXT_S without a line end, its bracketed keys highlighted: "(B)ulletins"
// shows B in colours of its own. Reads: OUTTEXT_S, FORECOLOR, BACKCOLOR,
// BLINK, BOLD, TABCOL, CENTER, ROWPOS/COLPOS, GRAPHICS, LOCALMODE, SCREENON,
// DISPMODE, LOCALFORE. Sets: OUTTEXT_S (emptied), COLORSEQ_S, LOCALSEQ_S,
// TABCOL (1), BLINK (0), BOLD, FORECOLOR, LASTFORE (-1: the next line sends
// its colours), LASTBACK, ROWPOS/COLPOS, CURROW/CURCOL/CURPAGE.
void PROMPT_PUT(Session& s);
// When a time warning waits (WARNPENDING 1): ends the open line, shows the
// warning on a line of its own with a bell, and sends the colours the door
// had again. Reads: WARNPENDING, WARNTEXT_S, FORECOLOR, BACKCOLOR. Sets:
// WARNTEXT_S (emptied), WARNPENDING (0), LASTFORE, and what OUT_PUT and
// PROMPT_PUT set.
void WARN_SHOW(Session& s);

}  // namespace morvane::toolkit
