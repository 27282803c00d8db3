// The sysop's status rows 24 and 25 of the local screen.
//
// Row 24 shows the node, who is on, the door, the logon time, the sysop
// flag, the time left and the clock; row 25 one of the status pages the
// sysop picks with the keys (STATUSPAGE, by the names of status_page): a
// message line, key help, the caller's statistics (the standard page),
// message-area registrations, the caller's record, the toolkit's credit,
// shell refused, the sysop flag alone, the flag group alone, memory, alias.
// The rows go to the console only, never to the caller, and nothing is
// drawn while the local display is off. Every routine puts the cursor back
// where the caller's text was.
//
// Reads: STATUSPAGE, SCREENON, STATUSBUSY, NETWORK, NODE_S, CONNECT_S,
// FULLNAME_S, PROGNAME_S, PROGVER_S, LOGONTIME_S, SYSOPFLAG_S, REMAIN_S,
// LASTCLOCK_S, the USERS variables, CONF_S, BELLTAG_S, ALARMTAG_S, GRTAG_S,
// the TOOL*_S and CREDIT_S texts, FREEMEM, REVERSE_S, REVBLINK_S, ALERT_S,
// CURROW/CURCOL, CURSORON, CURSTART/CURSTOP.
// Sets: ROW24SHOWN, FLAGCOL, STATUSBUSY (while drawing), FIELD_S, WINBOTTOM,
// status_rows_drawn (STATUS_DRAW),
// ROWPOS, LASTFORE and the colour sequences, CURROW/CURCOL/CURPAGE.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Writes REVERSE_S and FIELD_S at the cursor, puts the cursor back at
// CURROW/CURCOL, empties FIELD_S and has the caller's colours sent again
// with the next line.
void STATUS_FIELD(Session& s);
// The standard row 24 except its first two columns; sets ROW24SHOWN.
void STATUS_ROW24(Session& s);
// Row 25 (and row 24 for status_page::kAreas and kCallerRecord) for
// STATUSPAGE.
void STATUS_PAGE(Session& s);
// Both rows from scratch; the window is rows 1 to 23 afterwards.
void STATUS_DRAW(Session& s);

}  // namespace morvane::toolkit
