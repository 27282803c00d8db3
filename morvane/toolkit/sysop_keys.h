// The sysop's keys, and the pause that keeps serving them.
//
// SYSOP_KEYS acts on the extended key whose scan code (platform::scan) is in
// KEY_S: F9 the local display, F4 the page bell, F7 the caller alarm, Alt-N and Alt-X the
// sysop flag, F1/F2/F6/Home/PgUp/PgDn/End the status pages, F3 a message,
// Up and Down five minutes more or less, F5 the sysop's shell (only with the
// setting MORVANE_SYSOP_SHELL=1, else a notice on row 25; the
// shell-refused page when memory is short; a notice on row 25 when the one
// at the keys is a watcher who may have no shell), F10 a chat, F8 the
// caller back to the board (which does not return). A key it does
// not know is left in KEY_S for the type-ahead. Keys come only from the
// local keyboard: nothing a caller sends is ever handed to SYSOP_KEYS.
// PAUSE_TENTHS waits PAUSE tenths of a second on the whole-second clock,
// serving the sysop's keys meanwhile.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Acts on the sysop's extended key in KEY_S (its scan code, one byte).
// Reads: KEY_S, STATUSPAGE, ROW24SHOWN, STATUSBUSY, CHATACTIVE, INMODE,
// SCREENON, the drop-file switches, SYSOPFIRST_S, BBSNAME_S, PROGNAME_S.
// Sets: KEY_S (emptied, or kept for a key it does not know), STATUSPAGE,
// ROW24SHOWN, STATUSBUSY, ABORTED, SCREENON, DISPLAY_S, PAGEBELL_S,
// BELLTAG_S, ALARM_S, ALARMTAG_S, SYSOPFLAG_S, KEYLETTER_S, FREEMEM,
// TIMELEFT, WARNLEVEL, WINBOTTOM, CURSORON, CURROW/CURCOL/CURPAGE, LASTFORE.
void SYSOP_KEYS(Session& s);
// The sysop flag steps on by the Alt key just pressed, then shows on row
// 24. Reads: KEYLETTER_S ("N" or "X"), SYSOPFLAG_S. Sets: SYSOPFLAG_S (" ",
// "N" or "X").
void SYSOP_NEXT(Session& s);
// The whole screen blanked and both status rows drawn again, when the
// display is on. Reads: SCREENON. Sets: WINBOTTOM, CURROW/CURCOL/CURPAGE.
void SCREEN_RESTORE(Session& s);
// Waits PAUSE tenths of a second, counted on the whole-second clock,
// serving the sysop's keys meanwhile; an ordinary key is dropped. Reads:
// PAUSE. Sets: KEY_S, KEYBUF_S, and what CLOCK_READ and SYSOP_KEYS set.
void PAUSE_TENTHS(Session& s);

}  // namespace morvane::toolkit
