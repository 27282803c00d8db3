// The one wait of every waiting loop: sleep until something a loop may act on.
//
// wait() sleeps until the first of: a local key (unless the request leaves
// the keys be), the next change of the
// clock's second (the toolkit counts whole seconds, so nothing it computes
// changes in between), a pending lone Esc to settle, a hang-up of the
// caller's line, a signal, and what the request adds: a byte from the
// caller (only for a loop that reads the caller), the caller's line taking
// bytes again (a write that is held up), or a deadline on the monotonic
// clock (music notes, a pause shorter than a second). A loop calls it once
// per turn that found nothing to do, so an idle node costs no CPU.
//
// FakeWait is the wait of the tests: instead of sleeping it moves the fake
// clock straight to the moment the wait would end, and plays a scripted
// timeline on the way ("at 12.3 s the sysop presses F4", "at 15 s the caller
// types Y"), so whole sessions run in microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"

namespace platform {

inline constexpr std::int64_t kNoDeadline = -1;

struct WaitRequest {
  bool local_keys = true;                  // wake for a local key (false: leave them be)
  bool caller_input = false;               // wake for a byte from the caller's line
  bool line_writable = false;              // wake when the caller's line takes bytes again
  std::int64_t deadline_ms = kNoDeadline;  // on Clock::monotonic_ms()
};

class EventWait {
 public:
  virtual ~EventWait() = default;
  virtual void wait(const WaitRequest& request) = 0;
};

class FakeWait : public EventWait {
 public:
  FakeWait(FakeClock& clock, Keyboard& keyboard, Line& line)
      : clock_(clock), keyboard_(keyboard), line_(line) {}

  // At `seconds` after the clock's start (its monotonic zero), `action` runs.
  // Actions run in the order of their times, those of one time in the order
  // they were given.
  void at(double seconds, std::function<void()> action);

  // Returns at once when a key or (when asked for) a caller's byte waits;
  // otherwise moves the clock to the next second, the deadline or the next
  // scripted moment, whichever comes first, and plays what is due. A held
  // fake line never says it takes bytes again: its write waits out the time.
  void wait(const WaitRequest& request) override;

  int waits() const { return waits_; }
  // The latest request, for tests of what a loop waits for.
  const WaitRequest& last_request() const { return last_request_; }
  // Nothing of the timeline left to play.
  bool script_done() const { return next_ == events_.size(); }

  // A wait that sleeps this many times is taken for a loop that never ends.
  static constexpr int kMostWaits = 10'000'000;

 private:
  struct Event {
    std::int64_t at_ms;
    std::function<void()> action;
  };
  void play_due();

  FakeClock& clock_;
  Keyboard& keyboard_;
  Line& line_;
  std::vector<Event> events_;  // kept in time order
  std::size_t next_ = 0;
  int waits_ = 0;
  WaitRequest last_request_;
};

}  // namespace platform
