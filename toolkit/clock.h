// The session clock: readings and the time text.
//
// CLOCK_READ sets HOURS, MINUTES, SECONDS, CLOCKSECS and SECSNOW. CLOCK_TEXT
// reads the clock and formats TIMENOW_S as HH:MM. The once-a-minute update
// and the time limits are in time_limits.h.
#pragma once

#include "morvane/toolkit/session.h"

namespace toolkit {

void CLOCK_READ(Session& s);
void CLOCK_TEXT(Session& s);
// HOURS and MINUTES into TIMENOW_S as HH:MM.
void TIME_FORMAT(Session& s);
// Seconds from `from` to `to` across midnight: to - from, or 86400 - from + to.
double seconds_between(double from, double to);
// The system date as MM-DD-YYYY.
Bytes date_text(Session& s);

}  // namespace toolkit
