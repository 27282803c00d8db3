// Sysop chat: with F10 the sysop breaks into a door that waits for the
// caller's input and types with the caller line by line; Esc on the sysop's
// keyboard ends it and the caller is back where the door was waiting. The
// time spent chatting is not charged to the caller. ANSWER_S is the chat
// line being typed: it starts empty with every chat line (the first one too,
// whatever the caller had typed at the door's prompt), so backspace stops at
// the line's ">" and never reaches a line above.
//
// SYSOP_CHAT refuses (returns at once, nothing shown) for a local caller,
// during a chat, with the local display off, and when no input is waited
// for (INMODE input_mode::kNone). Only Esc read straight from the sysop's keyboard ends it:
// an Esc from the type-ahead or from the caller is an ignored control
// character. The session may end during the chat (time, inactivity,
// carrier, F8); SYSOP_CHAT then does not return.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// The chat, from the sysop's F10 (SYSOP_KEYS calls it) to Esc. Reads:
// LOCALMODE, CHATACTIVE, SCREENON, INMODE, KEYBUF_S, PROGNAME_S. Sets:
// CHATACTIVE, CHATSTART, CHATRUN, CHATSECS (the chat's seconds added),
// INMODE (kept aside and put back), ANSWER_S (emptied), KEY_S,
// LASTCLOCK_S, FORECOLOR, BELL, CURSORON, and what OUT_PUT and CHAR_IN set.
void SYSOP_CHAT(Session& s);

}  // namespace morvane::toolkit
