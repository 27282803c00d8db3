// The caller input engine: asking the caller for a line, any key, one key,
// or polling for a key.
//
// A door program puts its prompt into OUTTEXT_S, sets the colour as for any
// line and calls one routine; the answer comes back in ANSWER_S (and for
// the polls also in ONEKEY_S). IN_PUT serves five modes by INMODE: 1 (or 0)
// a whole line, ended by Enter; 2 any key, unseen (IN_ANYKEY); 3 a key or
// Enter, echoed (IN_ONEKEY); 4 one turn, echoed, the answer growing over
// calls (IN_POLLECHO); 5 one turn, nothing shown or kept (IN_POLL). Every
// turn lets the time limits act, takes a key from the type-ahead, the
// sysop's keyboard or the caller's line (the keyboard first), and hands it
// to CHAR_IN; a turn that finds nothing sleeps in the one wait step until a
// key or a byte comes. The caller and the sysop type into the same answer.
// INCASE (1 upper case, -1 lower case, 0 as typed) applies to the answer of
// modes 1 to 3 and returns to 1 afterwards.
//
// Reads: INMODE, OUTTEXT_S, INCASE, KEYBUF_S, SCREENON, CURROW/CURCOL.
// Sets: ANSWER_S, ONEKEY_S, KEY_S, KEYBUF_S, INMODE (0 at the end), INCASE,
// LASTKEYSECS, IDLEWARN, CURSORON, FORECOLOR, BACKCOLOR, BOLD, BLINK.
#pragma once

#include "morvane/toolkit/session.h"

namespace toolkit {

void IN_PUT(Session& s);
void IN_ANYKEY(Session& s);
void IN_ONEKEY(Session& s);
void IN_POLLECHO(Session& s);
void IN_POLL(Session& s);

}  // namespace toolkit
