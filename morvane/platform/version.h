// The release of Morvane: what every program of the tree reports for
// --version, and the toolkit's own version (TOOLVER_S).
#pragma once

namespace morvane::platform {

inline constexpr const char* kMorvaneVersion = "3.6";

}  // namespace morvane::platform
