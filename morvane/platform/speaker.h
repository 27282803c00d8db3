// The PC speaker: one tone at a time, for tunes played to a caller who sits
// at the local console.
//
// sound(hertz) starts a tone that lasts until the next call; 0 is silence.
// It returns false when the machine has no speaker to sound (the tune is
// then skipped, without an error). Timing the notes is the caller's:
// nothing here waits.
#pragma once

#include <cstdint>
#include <vector>

#include "morvane/platform/clock.h"

namespace morvane::platform {

// A note of a tune: a frequency (0 for a rest) held for a time.
struct Tone {
  int hertz = 0;
  int milliseconds = 0;
  bool operator==(const Tone&) const = default;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual bool sound(int hertz) = 0;
};

}  // namespace morvane::platform
