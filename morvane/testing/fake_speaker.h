// The fake speaker: records every tone with the time it started.
#pragma once

#include <cstdint>
#include <vector>

#include "morvane/platform/clock.h"
#include "morvane/platform/speaker.h"

namespace morvane::testing {

// Records every tone with the time it started, on the test's clock.
class FakeSpeaker : public platform::Speaker {
 public:
  explicit FakeSpeaker(platform::Clock& clock) : clock_(clock) {}
  struct Sounded {
    int hertz;
    std::int64_t at_ms;
    bool operator==(const Sounded&) const = default;
  };
  bool sound(int hertz) override {
    if (!present) return false;
    sounded.push_back({hertz, clock_.monotonic_ms()});
    return true;
  }
  bool present = true;
  std::vector<Sounded> sounded;

 private:
  platform::Clock& clock_;
};

}  // namespace morvane::testing
