// The scripted wait of the tests.
//
// FakeWait is the wait of the tests: instead of sleeping it moves the fake
// clock straight to the moment the wait would end, and plays a scripted
// timeline on the way ("at 12.3 s the sysop presses F4", "at 15 s the caller
// types Y"), so whole sessions run in microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "morvane/platform/clock.h"
#include "morvane/platform/event_wait.h"
#include "morvane/platform/keyboard/keyboard.h"
#include "morvane/platform/lines/line.h"
#include "morvane/testing/fake_clock.h"

namespace morvane::testing {

class FakeWait : public platform::EventWait {
 public:
  FakeWait(FakeClock& clock, platform::Keyboard& keyboard, platform::Line& line)
      : clock_(clock), keyboard_(keyboard), line_(line) {}

  // At `seconds` after the clock's start (its monotonic zero), `action` runs.
  // Actions run in the order of their times, those of one time in the order
  // they were given.
  void at(double seconds, std::function<void()> action);

  // Returns at once when a key or (when asked for) a caller's byte waits;
  // otherwise moves the clock to the next second (the next minute for a
  // request by clock minutes), the deadline or the next scripted moment,
  // whichever comes first, and plays what is due. The fake line's hang-up
  // is scripted, so it always counts as waking the wait. A held
  // fake line never says it takes bytes again: its write waits out the time.
  void wait(const platform::WaitRequest& request) override;

  int waits() const { return waits_; }
  // From now on, each wait keeps the monotonic time at which it returned
  // (its wake-up), for tests of how often an idle loop wakes.
  void keep_wake_times() { keep_wake_times_ = true; }
  const std::vector<std::int64_t>& wake_times() const { return wake_times_; }
  // The latest request, for tests of what a loop waits for.
  const platform::WaitRequest& last_request() const { return last_request_; }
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
  void sleep(const platform::WaitRequest& request);

  FakeClock& clock_;
  platform::Keyboard& keyboard_;
  platform::Line& line_;
  std::vector<Event> events_;  // kept in time order
  std::size_t next_ = 0;
  int waits_ = 0;
  platform::WaitRequest last_request_;
  bool keep_wake_times_ = false;
  std::vector<std::int64_t> wake_times_;
};

}  // namespace morvane::testing
