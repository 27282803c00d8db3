// Time limits and inactivity: the once-a-minute update of the status row's
// time fields, the inactivity bells and cut-off, the time warnings and the
// end of the caller's time, and the sysop's time steps.
//
// Time left is counted from the start of the session: SECSLEFT = TIMELEFT -
// ELAPSED + CHATRUN + CHATSECS, so time spent in a sysop chat is never
// charged. All differences wrap at midnight. Everything is polled: the
// input and chat loops call TIME_CHECK on every turn, OUT_PUT and the wait
// step call TIME_UPDATE, and both do their work once per clock minute.
//
// Reads: STARTSECS, TIMELEFT, CHATACTIVE, CHATSTART, CHATSECS, LASTKEYSECS,
// IDLEWARN, WARNLEVEL, TIMEHOLD, SCREENON, LASTCLOCK_S.
// Sets: LASTCLOCK_S, REMAIN_S, TIMENOW_S, HOURS/MINUTES, ELAPSED, SECSLEFT,
// CHATRUN, MINUTETICK, IDLEWARN, WARNLEVEL, WARNTEXT_S, WARNPENDING,
// ABORTED, TIMELEFT (the sysop's steps).
#pragma once

#include "morvane/toolkit/session.h"

namespace toolkit {

// Once per clock minute (or when LASTCLOCK_S was emptied): time left and
// the time of day on status row 24; raises MINUTETICK for TIME_CHECK.
void TIME_UPDATE(Session& s);
// TIME_UPDATE, then, once per minute change: the inactivity bells, the
// five-minute idle cut-off, the time warnings and the end of the caller's
// time. Ending the session, it does not return.
void TIME_CHECK(Session& s);

// The sysop's Up and Down keys: five minutes more or less, at most a day
// and at least five minutes left; Up gives every warning again.
void sysop_time_up(Session& s);
void sysop_time_down(Session& s);

}  // namespace toolkit
