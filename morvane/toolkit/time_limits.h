// Time limits and inactivity: the once-a-minute update of the status row's
// time fields, the inactivity bells and cut-off, the time warnings and the
// end of the caller's time, and the sysop's time steps.
//
// Time left is counted from the start of the session: SECSLEFT = TIMELEFT -
// ELAPSED + CHATRUN + CHATSECS, so time spent in a sysop chat is never
// charged. All differences wrap at midnight. Everything is polled: the
// input and chat loops call TIME_CHECK on every turn, OUT_PUT and the wait
// step call TIME_UPDATE, and both do their work once per clock minute.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Once per clock minute (or when LASTCLOCK_S was emptied), unless TIMEHOLD
// is 1: time left and the time of day on status row 24; raises MINUTETICK
// for TIME_CHECK. Reads: LASTCLOCK_S, TIMEHOLD, STARTSECS, TIMELEFT,
// CHATACTIVE, CHATSTART, CHATSECS, SCREENON, FORECOLOR, BACKCOLOR. Sets:
// LASTCLOCK_S, REMAIN_S, TIMENOW_S, HOURS/MINUTES, ELAPSED, SECSLEFT,
// CHATRUN, MINUTETICK, LASTFORE, the colour sequences,
// CURROW/CURCOL/CURPAGE.
void TIME_UPDATE(Session& s);
// TIME_UPDATE, then, once per minute change: the inactivity bells (after 2,
// 3 and 4 idle minutes), the cut-off after 5, the time warnings (5, 2 and 1
// minutes left) and the end of the caller's time. Ending the session, it
// does not return. Reads: what TIME_UPDATE reads, MINUTETICK, LASTKEYSECS,
// IDLEWARN, WARNLEVEL. Sets: what TIME_UPDATE sets, MINUTETICK (0),
// IDLEWARN, WARNLEVEL, WARNTEXT_S, WARNPENDING, ABORTED.
void TIME_CHECK(Session& s);

}  // namespace morvane::toolkit
