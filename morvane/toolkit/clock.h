// The session clock: readings and the time text.
//
// Times of day are whole seconds since midnight, held in doubles; all time
// arithmetic wraps at midnight. The once-a-minute update and the time limits
// are in time_limits.h.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Reads the clock. Sets: HOURS, MINUTES, SECONDS, CLOCKSECS and SECSNOW (the
// seconds since midnight).
void CLOCK_READ(Session& s);
// Reads the clock and formats the time of day. Sets: what CLOCK_READ sets,
// and TIMENOW_S ("HH:MM").
void CLOCK_TEXT(Session& s);
// Reads: HOURS, MINUTES. Sets: TIMENOW_S, as "HH:MM" with two digits each.
void TIME_FORMAT(Session& s);
// Seconds from `from` to `to` across midnight: to - from, or 86400 - from + to.
double seconds_between(double from, double to);
// The date of the clock as "MM-DD-YYYY". Reads: the clock; sets nothing.
Bytes date_text(Session& s);

}  // namespace morvane::toolkit
