// The caller input engine: asking the caller for a line, any key, one key,
// or polling for a key.
//
// A door program puts its prompt into OUTTEXT_S, sets the colour as for any
// line and calls one routine; the answer comes back in ANSWER_S (and for
// the polls also in ONEKEY_S). IN_PUT serves five modes by INMODE, named in
// input_mode: kLine (or kNone) a whole line, ended by Enter; kAnyKey any
// key, unseen (IN_ANYKEY); kOneKey a key or Enter, echoed (IN_ONEKEY);
// kPollEcho one turn, echoed, the answer growing over calls (IN_POLLECHO);
// kPoll one turn, nothing shown or kept (IN_POLL). Every turn lets the time
// limits act, takes a key from the type-ahead, the sysop's keyboard or the
// caller's line (the keyboard first), and hands it to CHAR_IN; a turn that
// finds nothing sleeps in the one wait step until a key or a byte comes.
// The caller and the sysop type into the same answer. INCASE (1 upper
// case, -1 lower case, 0 as typed) applies to the answer of kLine, kAnyKey
// and kOneKey and returns to 1 afterwards.

#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Asks as INMODE says (kNone or kLine a line), with OUTTEXT_S as the prompt
// in the line's colours; the line ends after the answer. Reads: INMODE,
// OUTTEXT_S, the line attributes, INCASE, KEYBUF_S, SCREENON,
// CURROW/CURCOL. Sets: ANSWER_S (the answer, in INCASE's letter case),
// KEY_S, KEYBUF_S, INMODE (kNone at the end), INCASE (1), LASTKEYSECS,
// IDLEWARN, CURSORON, FORECOLOR, BACKCOLOR, BOLD, BLINK, and what OUT_PUT
// sets.
void IN_PUT(Session& s);
// Any key, unseen: INMODE kAnyKey, then IN_PUT. Sets: ANSWER_S (the key),
// and what IN_PUT sets.
void IN_ANYKEY(Session& s);
// One key or Enter, echoed (the line stays open): INMODE kOneKey, then
// IN_PUT. Sets: ANSWER_S (the key; a carriage return for Enter), and what
// IN_PUT sets.
void IN_ONEKEY(Session& s);
// One turn, echoed, for a door that does its own looping: INMODE kPollEcho,
// then IN_PUT. Reads: ANSWER_S (the answer so far). Sets: ANSWER_S (the key
// appended), ONEKEY_S (the key, or empty when none came), and what IN_PUT
// sets.
void IN_POLLECHO(Session& s);
// One turn, nothing shown or kept: INMODE kPoll, then IN_PUT. Sets:
// ONEKEY_S (the key, or empty when none came), and what IN_PUT sets.
void IN_POLL(Session& s);

}  // namespace morvane::toolkit
