// The session clock. All time arithmetic works in whole seconds of the day
// and wraps at midnight; a session is assumed to last less than a day.
#include "morvane/toolkit/clock.h"

#include <cstdio>

#include "morvane/prim/system.h"
#include "morvane/prim/text.h"

namespace morvane::toolkit {

void CLOCK_READ(Session& s) {
  std::int32_t total = 0;
  prim::GET_TIME(s.pc.clock, s.HOURS, s.MINUTES, s.SECONDS, total);
  s.CLOCKSECS = total;
  s.SECSNOW = s.CLOCKSECS;
}

void CLOCK_TEXT(Session& s) {
  CLOCK_READ(s);
  TIME_FORMAT(s);
}

void TIME_FORMAT(Session& s) {
  // The decimal texts carry a leading blank; the last two characters of each
  // are kept, then every blank becomes "0": 5 and 7 give 05:07. Numbers of
  // one or two digits, the clock's every time, are written straight in: the
  // status row's clock is formatted on every turn of a wait.
  if (s.HOURS >= 0 && s.HOURS <= 99 && s.MINUTES >= 0 && s.MINUTES <= 99) {
    const char text[5] = {
        static_cast<char>('0' + s.HOURS / 10), static_cast<char>('0' + s.HOURS % 10), ':',
        static_cast<char>('0' + s.MINUTES / 10), static_cast<char>('0' + s.MINUTES % 10)};
    s.TIMENOW_S.assign(text, sizeof text);
    return;
  }
  Bytes hours = decimal_text(s.HOURS);
  Bytes minutes = decimal_text(s.MINUTES);
  s.TIMENOW_S = hours.substr(hours.size() - 2) + ":" + minutes.substr(minutes.size() - 2);
  prim::CHAR_REPLACE(s.TIMENOW_S, " ", "0");
}

double seconds_between(double from, double to) {
  return to >= from ? to - from : 86400 - from + to;
}

Bytes date_text(Session& s) {
  platform::LocalTime now = s.pc.clock.now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100, now.day % 100,
                now.year % 10000);
  return text;
}

}  // namespace morvane::toolkit
