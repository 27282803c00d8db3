// Text display: a text file (a bulletin, a help or news screen) shown to the
// caller and on the local screen, line by line, with a page prompt every 21
// lines.
//
// For a caller who takes ANSI colour, the graphics version of the file (a
// "G" added to its base name: BULL1.TXT gives BULL1G.TXT, NEWS gives NEWSG)
// is shown instead when it exists. Files go byte for byte as code page 437,
// so ANSI screens with box-drawing characters look right on both sides. A
// clear-screen sequence in a file clears both screens and starts a page; a
// form feed ends the page: the page prompt follows at once and the text
// after the form feed starts the next page. "E" at the prompt stops the
// display. Status rows a file draws over are drawn again at the next prompt
// and at the end. The status row's clock holds still while lines scroll
// (TIMEHOLD) and catches up at every prompt. A missing file gets its
// message and the any-key prompt; the door program goes on. SHOW_FILE tells
// which of the two it was, so that a door that asks for a key after a file
// does not ask a second time after the missing-file message.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Shows the text file `name` (a DOS name, found in any case of its letters)
// page by page; it returns once the file is shown, stopped at a prompt, or
// found missing: true when the file (or its graphics version) was shown,
// false after the missing-file message and its prompt. Reads: GRAPHICS,
// SCREENON, CLS_S. Sets: TIMEHOLD, ERRMODE (kNone), OUTTEXT_S, ANSWER_S (the last
// prompt's key), the line attributes, ROWPOS/COLPOS; channel #1 (opened, and
// closed at the end: a configuration file still open there is closed first).
bool SHOW_FILE(Session& s, const Bytes& name);
// "Press <any key> to continue...", centred and blinking green, then any
// key of the caller's or the sysop's, unseen. Sets: ANSWER_S (the key), and
// what PROMPT_PUT and IN_ANYKEY set.
void PRESS_ANYKEY(Session& s);
// "Press <ENTER> to continue <E> to end...", centred and blinking green,
// then one key, echoed, and the line ended. Sets: ANSWER_S (the key in upper
// case; a carriage return for Enter), and what PROMPT_PUT, IN_ONEKEY and
// OUT_PUT set.
void PRESS_ENTER(Session& s);

}  // namespace morvane::toolkit
