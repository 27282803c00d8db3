// Many runs at once, served by one poll(), for end-to-end tests that play the
// same thing at many moments: at most `at_once` running, a few started a turn
// (each start forks this process, and the running ones are read between),
// every one served after each poll() and judged as it ends.
//
// A Run has started() (false: the test has no pseudo-terminal or socket),
// watched() (the descriptors a poll() waits on for it) and serve() (reads
// what came and acts; true once the run is over).
#pragma once

#include <poll.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace morvane::testing_support {

// False when a run could not be started (the test is then to be skipped).
template <class Run, class Plan>
bool run_in_a_pool(const std::vector<Plan>& plans, std::size_t at_once, int timeout_ms,
                   const std::function<std::unique_ptr<Run>(const Plan&)>& start,
                   const std::function<void(Run&)>& judge) {
  constexpr int kStartsPerTurn = 4;
  std::vector<std::unique_ptr<Run>> running;
  std::size_t next = 0;
  while (next < plans.size() || !running.empty()) {
    for (int starts = 0; starts < kStartsPerTurn && next < plans.size() && running.size() < at_once;
         ++starts) {
      running.push_back(start(plans[next++]));
      if (!running.back()->started()) return false;
    }
    std::vector<pollfd> watched;
    for (const auto& run : running)
      for (int fd : run->watched()) watched.push_back({fd, POLLIN, 0});
    // Without a wait while runs are still to start: they start next turn.
    poll(watched.data(), watched.size(),
         next < plans.size() && running.size() < at_once ? 0 : timeout_ms);
    for (std::size_t i = 0; i < running.size();) {
      if (running[i]->serve()) {
        judge(*running[i]);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  return true;
}

}  // namespace morvane::testing_support
