// The clock: the local date and time of day.
//
// Toolkit logic reads the time only through this interface; tests drive the
// testing kit's fake clock. Milliseconds serve the platform's own waits (the
// next clock second, the lone-Esc time-out); the toolkit itself counts whole
// seconds.
#pragma once

#include <cstdint>

namespace morvane::platform {

struct LocalTime {
  int year = 1990;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
  // A monotonic count of milliseconds, for time-outs.
  virtual std::int64_t monotonic_ms() = 0;
};

// Linux: the local time of day from the system clock. The date and time of
// a second are worked out once: the input engine reads the clock on every
// turn, many times a second while a caller floods it.
class SystemClock : public Clock {
 public:
  LocalTime now() override;
  std::int64_t monotonic_ms() override;

 private:
  std::int64_t converted_second_ = -1;  // the system second of converted_
  LocalTime converted_;
};

}  // namespace morvane::platform
