// Small probes the platform tests share: the failure number a step raises,
// and what a caller's line holds or shows.
#pragma once

#include <functional>

#include "morvane/platform/bytes.h"
#include "morvane/platform/lines/line.h"

namespace morvane::testing_support {

// The failure number `step` raises, or 0 when it raises none.
int failure_of(const std::function<void()>& step);

// Every byte the line has received and not yet read, without waiting.
morvane::Bytes drain(platform::Line& line);

// Carrier detect, as the modem status register shows it.
bool carrier(platform::Line& line);

}  // namespace morvane::testing_support
