// The painter of the terminal mirror: escape text from screen differences.
//
// Rows and columns are 1-based as on the virtual screen; drawn_ is indexed
// from 0. The painter tracks the terminal's pen (the attribute it writes in)
// and cursor as its own text leaves them, so it can leave out every cursor
// move and colour change that would change nothing. Every glyph is taken to
// be one column wide, which holds for the code page 437 glyphs on a terminal
// that draws the box and block characters narrow.
#include "morvane/platform/console/terminal_mirror.h"

#include <algorithm>

#include "morvane/platform/cp437.h"

namespace morvane::platform {

namespace {

// Unchanged cells between two changes are written again rather than jumped
// over when there are at most this many: a cursor move costs more bytes.
constexpr int kGapRewrite = 4;
// A burst of bells sounds at most this many times.
constexpr int kBellsPerPaint = 8;

// PC colour bits (blue 1, green 2, red 4) to the ANSI colour number (red 1,
// green 2, blue 4): blue and red swap places.
int ansi_colour(int pc_colour) {
  return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// A tall cursor shape shows as a block, the usual one or two scan lines as
// an underline.
bool block_cursor(const VirtualScreen& screen) {
  return screen.cursor_stop() - screen.cursor_start() + 1 >= 4;
}

}  // namespace

ScreenPainter::ScreenPainter(const VirtualScreen& screen)
    : screen_(screen), bells_(screen.bells()) {}

std::string ScreenPainter::enter_sequence() {
  return "\x1b[?1049h"  // alternate screen (the main screen's cursor is saved)
         "\x1b[?7l";    // no autowrap: the last column never scrolls
}

std::string ScreenPainter::leave_sequence() {
  return "\x18"          // CAN: ends any sequence a signal cut short
         "\x1b[0m"       // colours reset
         "\x1b[0 q"      // the terminal's own cursor shape
         "\x1b[?25h"     // cursor shown
         "\x1b[?7h"      // autowrap on
         "\x1b[?1049l";  // main screen back, with its cursor
}

std::string ScreenPainter::attribute_sequence(std::uint8_t attr, Adapter adapter) {
  const int foreground = attr & 0x07;
  const int background = (attr >> 4) & 0x07;
  std::string out = "\x1b[0";
  if (attr & 0x08) out += ";1";
  if (attr & 0x80) out += ";5";
  if (adapter == Adapter::Monochrome) {
    // The monochrome adapter knows normal, underline (foreground 1), reverse
    // (black on white) and invisible (black on black), all in one colour.
    if (foreground == 0 && background == 7)
      out += ";30;47";
    else if (foreground == 0 && background == 0)
      out += ";30;40";
    else if (foreground == 1)
      out += ";4;37;40";
    else
      out += ";37;40";
  } else {
    out += ";3";
    out += static_cast<char>('0' + ansi_colour(foreground));
    out += ";4";
    out += static_cast<char>('0' + ansi_colour(background));
  }
  out += 'm';
  return out;
}

void ScreenPainter::move_to(std::string& out, int row, int column) {
  if (row == row_ && column == column_) return;
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  row_ = row;
  column_ = column;
}

void ScreenPainter::put_cell(std::string& out, int row, int column, Cell cell, int columns) {
  if (cell.attr != pen_) {
    out += attribute_sequence(cell.attr, screen_.adapter());
    pen_ = cell.attr;
  }
  out += cp437_glyph(cell.ch);
  drawn(row, column) = cell;
  // Without autowrap the cursor stays on the last column; call it unknown so
  // that the next write there moves it explicitly.
  column_ = column < columns ? column + 1 : -1;
}

std::string ScreenPainter::paint(int rows, int columns) {
  if (!stale()) return {};
  painted_ = screen_.generation();
  rows = std::clamp(rows, 0, VirtualScreen::kRows);
  columns = std::clamp(columns, 0, VirtualScreen::kColumns);
  std::string out;
  if (!valid_) {
    out += "\x1b[0m\x1b[2J";
    pen_ = -1;
    row_ = column_ = -1;
    cursor_visible_ = cursor_block_ = -1;
  }
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell cell = screen_.cell(row, column);
      if (valid_ && drawn(row, column) == cell) continue;
      // A short gap of unchanged cells in the pen's colour is cheaper to
      // write again than to jump over.
      if (row == row_ && column_ >= 1 && column_ < column && column - column_ <= kGapRewrite) {
        bool same_pen = true;
        for (int k = column_; k < column; ++k)
          if (drawn(row, k).attr != pen_) same_pen = false;
        if (same_pen)
          for (int k = column_; k < column; ++k) put_cell(out, row, k, drawn(row, k), columns);
      }
      move_to(out, row, column);
      put_cell(out, row, column, cell, columns);
    }
  }
  valid_ = true;

  const int bells = screen_.bells();
  if (bells > bells_)
    out.append(static_cast<std::size_t>(std::min(bells - bells_, kBellsPerPaint)), '\a');
  bells_ = bells;

  if (screen_.cursor_visible() && rows > 0 && columns > 0) {
    const int block = block_cursor(screen_) ? 1 : 0;
    if (block != cursor_block_) {
      out += block ? "\x1b[1 q" : "\x1b[3 q";  // blinking block / blinking underline
      cursor_block_ = block;
    }
    move_to(out, std::min(screen_.cursor_row(), rows), std::min(screen_.cursor_column(), columns));
    if (cursor_visible_ != 1) out += "\x1b[?25h";
    cursor_visible_ = 1;
  } else if (cursor_visible_ != 0) {
    out += "\x1b[?25l";
    cursor_visible_ = 0;
  }
  return out;
}

}  // namespace morvane::platform
