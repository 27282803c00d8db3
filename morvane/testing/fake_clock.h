// The fake clock: a clock that moves only when a test moves it.
#pragma once

#include <cstdint>

#include "morvane/platform/clock.h"

namespace morvane::testing {

// A clock that moves only when told to.
class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(platform::LocalTime start = {}) : time_(start) {}
  platform::LocalTime now() override { return time_; }
  std::int64_t monotonic_ms() override { return monotonic_; }

  void set(platform::LocalTime time) { time_ = time; }
  // Moves the time of day (and the date at midnight) forward.
  void advance_ms(std::int64_t ms);
  // Moves to the start of the next whole second.
  void advance_to_next_second() { advance_ms(1000 - time_.millisecond); }

 private:
  platform::LocalTime time_;
  std::int64_t monotonic_ = 0;
};

}  // namespace morvane::testing
