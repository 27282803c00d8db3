// Character intake: the one place where a character from the sysop's
// keyboard or the caller's line is filtered, echoed to both screens and
// collected into the current input or chat line.
//
// CHAR_IN takes KEY_S when it is not empty (a key of the sysop keyboard,
// shown in green), else one character from the caller's line when one waits
// (shown in white in a chat). Characters 32 to 126 and carriage return are
// taken; backspace (8) and delete (127) erase the last character; anything
// else is ignored and is no activity, from either source (the code page 437
// letters above 127 that the sysop's terminal's UTF-8 became too). INMODE
// decides what a taken character
// does (2 collected unseen, 4 a return neither echoed nor collected, 5
// nothing at all); in a chat, lines wrap at the right margin with the last
// word moved whole. An answer stops growing at kLongestAnswer bytes; further
// characters are ignored like filtered ones.
#pragma once

#include <cstddef>

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// The longest text the system's strings hold.
inline constexpr std::size_t kLongestAnswer = 32767;

// True when there was a character to take (a key in KEY_S or a byte on the
// line), whatever became of it; false when the turn found none. Reads:
// KEY_S, ANSWER_S, INMODE, CHATACTIVE, CHATFORE, LOCALMODE, SCREENON,
// WARNPENDING, GRCYAN_S, LOCALCYAN_S, FORECOLOR. Sets: KEY_S, ANSWER_S,
// LASTKEYSECS, IDLEWARN, FORECOLOR, CHATFORE, the colour sequences,
// CURROW/CURCOL/CURPAGE, the echo held back (the caller's echo, held while
// more bytes the line took in together wait, and sent once they are taken).
bool CHAR_IN(Session& s);
// Sends the echo CHAR_IN holds back while more bytes received together wait
// to be taken (after the carrier test; nothing when none is held). The
// input engine calls it when its request ends. Reads and sets: the echo
// held back (emptied).
void send_held_echo(Session& s);
// Removes the last character of ANSWER_S and erases it on both screens;
// nothing when ANSWER_S is empty. Reads: ANSWER_S, SCREENON, LOCALMODE.
// Sets: ANSWER_S, KEY_S (emptied), LASTKEYSECS, IDLEWARN.
void BACK_SPACE(Session& s);

}  // namespace morvane::toolkit
