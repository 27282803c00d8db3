// The scripted wait of the tests.
#include "morvane/testing/fake_wait.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace morvane::testing {

void FakeWait::at(double seconds, std::function<void()> action) {
  const auto at_ms = static_cast<std::int64_t>(std::llround(seconds * 1000));
  auto later = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                                at_ms, [](std::int64_t t, const Event& e) { return t < e.at_ms; });
  events_.insert(later, Event{at_ms, std::move(action)});
}

void FakeWait::play_due() {
  while (next_ < events_.size() && events_[next_].at_ms <= clock_.monotonic_ms()) {
    // The action may add events of its own; take it out by index first.
    std::function<void()> action = std::move(events_[next_].action);
    ++next_;
    action();
  }
}

void FakeWait::wait(const platform::WaitRequest& request) {
  if (++waits_ > kMostWaits) throw std::logic_error("a waiting loop that never ends");
  last_request_ = request;
  sleep(request);
  if (keep_wake_times_) wake_times_.push_back(clock_.monotonic_ms());
}

void FakeWait::sleep(const platform::WaitRequest& request) {
  play_due();
  if (request.local_keys && keyboard_.key_waiting()) return;
  if (request.caller_input && line_.is_open() && line_.waiting() > 0) return;

  const std::int64_t now = clock_.monotonic_ms();
  const platform::LocalTime time = clock_.now();
  std::int64_t until = now + 1000 - time.millisecond;                           // the next second
  if (request.clock_minutes) until += std::int64_t{1000} * (59 - time.second);  // the next minute
  if (request.deadline_ms != platform::kNoDeadline)
    until = std::min(until, std::max(now, request.deadline_ms));
  if (next_ < events_.size()) until = std::min(until, std::max(now, events_[next_].at_ms));
  clock_.advance_ms(until - now);
  play_due();
}

}  // namespace morvane::testing
