// The session clock: readings, the time text, and the once-a-minute update.
//
// CLOCK_READ sets HOURS, MINUTES, SECONDS, CLOCKSECS and SECSNOW. CLOCK_TEXT
// reads the clock and formats TIMENOW_S as HH:MM. TIME_UPDATE refreshes the
// status row's time fields once per clock minute.
#pragma once

#include "toolkit/session.h"

namespace toolkit {

void CLOCK_READ(Session& s);
void CLOCK_TEXT(Session& s);
// HOURS and MINUTES into TIMENOW_S as HH:MM.
void TIME_FORMAT(Session& s);
void TIME_UPDATE(Session& s);
// Seconds from `from` to `to` across midnight: to - from, or 86400 - from + to.
double seconds_between(double from, double to);
// The system date as MM-DD-YYYY.
Bytes date_text(Session& s);

}  // namespace toolkit
