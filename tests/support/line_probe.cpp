/*
 * Turns what a step throws or a line holds into plain values tests can compare; failure_of catches
 * only platform::Failure, so any other exception still reaches the test.
 */
#include "tests/support/line_probe.h"

#include "morvane/platform/failure.h"

namespace morvane::testing_support {

int failure_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const platform::Failure& failure) {
    return failure.number();
  }
  return 0;
}

morvane::Bytes drain(platform::Line& line) {
  morvane::Bytes got;
  while (line.waiting() > 0) got.push_back(static_cast<char>(line.read_one()));
  return got;
}

bool carrier(platform::Line& line) {
  return (line.modem_status() & platform::modem::kStatusCarrierDetect) != 0;
}

}  // namespace morvane::testing_support
