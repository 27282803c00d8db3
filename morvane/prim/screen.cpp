// Screen primitives: the BIOS video services the toolkit needs, acted out on
// the virtual screen.
//
// Rows and columns here are 1-based, as the toolkit counts them; the virtual
// screen counts the same way, so no conversion is needed. Where the BIOS
// takes a byte (an attribute, a line count) only the low 8 bits are passed on,
// as the BIOS register would hold them. The display page is always page 0.
#include "morvane/prim/screen.h"

#include <cstdint>

namespace morvane::prim {

void SCROLL_UP(platform::VirtualScreen& screen, int top, int left, int bottom, int right, int attr,
               int lines) {
  // The cursor goes to the window's top-left corner first and stays there.
  screen.set_cursor(top, left);
  screen.scroll_up(top, left, bottom, right, static_cast<std::uint8_t>(attr & 0xFF), lines & 0xFF);
}

int MAKE_ATTR(int foreground, int background) {
  return foreground + 16 * (background & 15);
}

void VIDEO_TYPE(const platform::VirtualScreen& screen, int& adapter, int& columns) {
  if (screen.adapter() == platform::Adapter::Ega) {
    adapter = 2;
  } else {
    adapter = screen.video_mode() == 7 ? 0 : 1;
  }
  // Only the low byte is written; the caller's high byte stays as it was.
  columns = (columns & ~0xFF) | (screen.columns() & 0xFF);
}

int SCREEN_ATTR(platform::VirtualScreen& screen, int row, int column) {
  // The cell is read under the cursor, which is moved there and put back. A
  // position off the screen reads the edge cell the cursor is held to.
  const int saved_row = screen.cursor_row();
  const int saved_column = screen.cursor_column();
  screen.set_cursor(row, column);
  const int attr = screen.cell(screen.cursor_row(), screen.cursor_column()).attr;
  screen.set_cursor(saved_row, saved_column);
  return attr;
}

void CURSOR_POS(const platform::VirtualScreen& screen, int& row, int& column, int& page) {
  row = screen.cursor_row();
  column = screen.cursor_column();
  page = screen.active_page();
}

void place_cursor(platform::VirtualScreen& screen, int row, int column, int visible, int start,
                  int stop) {
  screen.set_cursor(row, column);
  if (visible != kCursorKeep) screen.set_cursor_visible(visible != 0);
  if (start != kCursorKeep && stop != kCursorKeep) screen.set_cursor_shape(start, stop);
}

}  // namespace morvane::prim
