// The release of Morvane: what every program of the tree reports for
// --version, and the toolkit's own version (TOOLVER_S).
#pragma once

namespace platform {

inline constexpr const char* kMorvaneVersion = "3.6";

}  // namespace platform
