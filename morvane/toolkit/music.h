// Music: a tune for the caller in the ANSI music notation (the language of
// a PC BASIC's PLAY statement).
//
// PLAY_MUSIC plays MUSIC_S. A caller on the line gets it as an ANSI music
// sequence (ESC "[MB", the tune in upper case, SO; then ESC "[m"), sent by
// OUT_NOCR ahead of the line's colour and never shown on the local screen;
// MUSIC_S is empty afterwards. For a caller at the local console of a
// single-node board the tune is played on the PC speaker while the door goes
// on (or, with MF in it, before PLAY_MUSIC returns), and MUSIC_S is emptied;
// a machine without a speaker skips it. On a multi-node board nothing is
// played and MUSIC_S keeps its tune.
//
// The notation: T tempo (quarter notes a minute, 32 to 255, 120 at first),
// L length (1 whole to 64, 4 at first), O octave (0 to 6, 4 at first; octave
// 3 starts at middle C), < and > an octave down and up, A to G a note, with
// # or + for sharp and - for flat and an optional length, N a note by number
// (1 to 84, 0 a rest), P a pause of a length, dots after a note or pause
// (each half as long again), MN / ML / MS the note sounding 7/8, all or 3/4
// of its time, MF / MB in the foreground or background. Blanks and anything
// else are skipped; numbers are held to their ranges.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Plays the tune in MUSIC_S, as the caller's place says (above). Reads:
// MUSIC_S, LOCALMODE, NETWORK, ESC_S. Sets: MUSIC_S (emptied, but on a
// multi-node board for a local caller), LASTFORE (-1 after a tune to the
// caller: the next line sends its colours), the tune's state.
void PLAY_MUSIC(Session& s);

}  // namespace morvane::toolkit
