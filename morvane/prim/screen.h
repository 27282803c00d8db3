// Screen primitives: the BIOS video services on the virtual screen.
// Rows and columns are 1-based, as the toolkit counts them.
#pragma once

#include <climits>

#include "morvane/platform/console/video.h"

namespace morvane::prim {

// Moves the cursor to (top, left), then scrolls the window with inclusive
// corners (top, left)-(bottom, right) up by `lines`; 0 blanks the window.
// The cursor stays at the window's top-left corner.
void SCROLL_UP(platform::VirtualScreen& screen, int top, int left, int bottom, int right, int attr,
               int lines);
// foreground + 16 x (background AND 15); the foreground is not masked.
int MAKE_ATTR(int foreground, int background);
// adapter := 2 for EGA or better, else 0 on a monochrome mode (7), else 1.
// columns := the text columns, written into its low byte only.
void VIDEO_TYPE(const platform::VirtualScreen& screen, int& adapter, int& columns);
// The attribute byte of the cell at (row, column) on the active page.
int SCREEN_ATTR(platform::VirtualScreen& screen, int row, int column);
// The cursor position (1-based) and the active page.
void CURSOR_POS(const platform::VirtualScreen& screen, int& row, int& column, int& page);

// For place_cursor: kCursorKeep for `visible` keeps the visibility; for
// `start` or `stop` it keeps the shape.
inline constexpr int kCursorKeep = INT_MIN;  // not -1: that is "true" to the primitives
// Places the cursor with its visibility (0 hidden, anything else shown) and
// shape (first and last scan line), the way the toolkit does with every
// cursor placement.
void place_cursor(platform::VirtualScreen& screen, int row, int column, int visible = kCursorKeep,
                  int start = kCursorKeep, int stop = kCursorKeep);

}  // namespace morvane::prim
