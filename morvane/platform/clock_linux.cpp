// The system clock: local time of day from the real-time clock, and a
// monotonic millisecond count that no change of the time of day moves.
#include <time.h>

#include "morvane/platform/clock.h"

namespace morvane::platform {

LocalTime SystemClock::now() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  // The local time of a system second is the same every time it is asked
  // (the zone's rules are read once per run), so one conversion serves it.
  if (wall.tv_sec != converted_second_) {
    tm local{};
    localtime_r(&wall.tv_sec, &local);
    converted_.year = local.tm_year + 1900;
    converted_.month = local.tm_mon + 1;
    converted_.day = local.tm_mday;
    converted_.hour = local.tm_hour;
    converted_.minute = local.tm_min;
    // A leap second reads as the last second of its minute.
    converted_.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    converted_second_ = wall.tv_sec;
  }
  LocalTime time = converted_;
  time.millisecond = static_cast<int>(wall.tv_nsec / 1000000);
  return time;
}

std::int64_t SystemClock::monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace morvane::platform
