// The local screen's layout: 25 rows of 80 columns; rows 1 to 23 are the
// caller's window while the sysop's status rows 24 and 25 are shown, the
// whole screen while they are not (the display switched off, the shell).
// Status fields stay within columns 1 to 79, so nothing is written into the
// last cell of row 25, where a console would scroll the whole screen.
#pragma once

#include "morvane/platform/console/video.h"

namespace morvane::toolkit::layout {

inline constexpr int kColumns = platform::VirtualScreen::kColumns;  // 80
inline constexpr int kRows = platform::VirtualScreen::kRows;        // 25
inline constexpr int kWindowBottom = 23;   // the caller's window ends here with the status rows
inline constexpr int kStatusRow = 24;      // who is on, the time left, the clock
inline constexpr int kPageRow = 25;        // the status page the sysop chose
inline constexpr int kStatusWidth = 79;    // columns 1 to 79 of the status rows
inline constexpr int kCentringWidth = 79;  // CENTER_LINE centres a line in 79 columns
inline constexpr int kLastPositionColumn = 79;          // a position request reaches column 79 ...
inline constexpr int kLastPositionRow = kWindowBottom;  // ... and row 23

}  // namespace morvane::toolkit::layout
