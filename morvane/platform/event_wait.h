// The one wait of every waiting loop: sleep until something a loop may act on.
//
// wait() sleeps until the first of: a local key (unless the request leaves
// the keys be), the next change of the clock's second (the toolkit counts
// whole seconds, so nothing it computes changes in between) or, for a loop
// whose clock-driven work happens once a clock minute, the next change of
// the minute, a pending lone Esc to settle, a hang-up of the caller's line,
// a signal, and what the request adds: a byte from the caller (only for a
// loop that reads the caller), the caller's line taking bytes again (a write
// that is held up), or a deadline on the monotonic clock (music notes, a
// pause shorter than a second). A loop calls it once per turn that found
// nothing to do, so an idle node costs no CPU.
//
// The tests' scripted wait is the testing kit's (morvane/testing/fake_wait.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "morvane/platform/clock.h"
#include "morvane/platform/keyboard/keyboard.h"
#include "morvane/platform/lines/line.h"

namespace morvane::platform {

inline constexpr std::int64_t kNoDeadline = -1;

struct WaitRequest {
  bool local_keys = true;                  // wake for a local key (false: leave them be)
  bool caller_input = false;               // wake for a byte from the caller's line
  bool line_writable = false;              // wake when the caller's line takes bytes again
  std::int64_t deadline_ms = kNoDeadline;  // on Clock::monotonic_ms()
  // The loop acts on the clock only when its minute (HH:MM) changes, as the
  // input engine and the chat do: sleep to the next minute, not the next
  // second. Such a loop takes a waiting key and (with caller_input) a
  // waiting caller's byte on each turn, so one the wait has already taken
  // in ends the wait at once. A loop that counts seconds itself (a pause, a
  // countdown) leaves it false. On a line whose loss cannot wake the wait
  // (Line::loss_wakes_poll(): a serial port's carrier, watched through its
  // modem lines) the wait still ends at the next second, so that the loop's
  // look at the carrier comes as often as before.
  bool clock_minutes = false;
};

class EventWait {
 public:
  virtual ~EventWait() = default;
  virtual void wait(const WaitRequest& request) = 0;
};

}  // namespace morvane::platform
