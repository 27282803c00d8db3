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
//
// Reads: OUTTEXT_S, FORECOLOR, BACKCOLOR, BLINK, BOLD, TABCOL, CENTER,
// ROWPOS/COLPOS, GRAPHICS, LOCALMODE, SCREENON, DISPMODE, LOCALFORE,
// WARNPENDING, WARNTEXT_S.
// Sets: OUTTEXT_S, COLORSEQ_S, LOCALSEQ_S, TABCOL, BLINK, BOLD, LASTFORE,
// LASTBACK, FORECOLOR; WARNTEXT_S and WARNPENDING (WARN_SHOW).
#pragma once

#include "morvane/toolkit/session.h"

namespace toolkit {

void PROMPT_PUT(Session& s);
void WARN_SHOW(Session& s);

}  // namespace toolkit
