// The console driver's interpreter, and the plain screen print.
//
// It acts on the virtual screen only through its cursor, cells and
// scroll_up().
//
// Conventions a reader would otherwise guess at:
// - The cursor is the screen's own; nothing here keeps a second copy.
// - A printed byte at column 80 wraps at once: right after the 80th
//   character of a row is written the cursor goes to column 1 of the next row
//   (scrolling the window up when that was the window's last row, the whole
//   screen when it was row 25), as a DOS console does. A full 80-column line followed by CR LF
//   therefore leaves one blank row; the toolkit writes at most 79 columns on its own rows for this
//   reason.
// - Line feed moves down only; carriage return alone goes to column 1.
// - Tab moves (without writing) to the next stop at columns 9, 17, ..., 73
//   and then to 80; backspace moves one column left and erases nothing.
// - Missing or zero counts and positions mean 1; positions are clamped to the
//   screen; cursor moves stop at the edges and never scroll.
#include "morvane/platform/console/console_interpreter.h"

#include <algorithm>

namespace morvane::platform {

namespace {

// ANSI colour n (red 1, blue 4) to the PC's colour number (blue 1, red 4):
// bits 0 and 2 trade places.
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kReturn = 0x0D;

constexpr int kRows = VirtualScreen::kRows;
constexpr int kColumns = VirtualScreen::kColumns;

// Cursor to column 1 of the next row; past the bottom row the whole screen
// scrolls up one line and the new row is blanked in attr.
void whole_screen_line_end(VirtualScreen& screen, std::uint8_t attr) {
  if (screen.cursor_row() == kRows) {
    screen.scroll_up(1, 1, kRows, kColumns, attr, 1);
    screen.set_cursor(kRows, 1);
  } else {
    screen.set_cursor(screen.cursor_row() + 1, 1);
  }
}

}  // namespace

ConsoleInterpreter::ConsoleInterpreter(VirtualScreen& screen) : screen_(screen) {}

void ConsoleInterpreter::print(std::uint8_t byte) {
  const int row = screen_.cursor_row();
  const int column = screen_.cursor_column();
  screen_.put(row, column, Cell{byte, attr_});
  if (column == kColumns) {
    next_line();
  } else {
    screen_.set_cursor(row, column + 1);
  }
}

void ConsoleInterpreter::print_run(BytesView bytes) {
  // As print() byte by byte: the part that fits the cursor's row, then the
  // wrap when it filled the row's last column.
  while (!bytes.empty()) {
    const std::size_t room = static_cast<std::size_t>(kColumns - screen_.cursor_column()) + 1;
    const std::size_t count = screen_.put_along_row(bytes, attr_);
    bytes.remove_prefix(count);
    if (count == room) next_line();
  }
}

void ConsoleInterpreter::execute(std::uint8_t control) {
  const int row = screen_.cursor_row();
  const int column = screen_.cursor_column();
  switch (control) {
    case kBel: screen_.ring_bell(); break;
    case kBackspace:
      screen_.set_cursor(row, column - 1);  // clamped at column 1
      break;
    case kTab: screen_.set_cursor(row, std::min(kColumns, (column - 1) / 8 * 8 + 9)); break;
    case kLineFeed:
      if (row == scroll_bottom(row)) {
        screen_.scroll_up(1, 1, row, kColumns, attr_, 1);
      } else {
        screen_.set_cursor(row + 1, column);
      }
      break;
    case kReturn: screen_.set_cursor(row, 1); break;
    default: break;
  }
}

void ConsoleInterpreter::set_window_bottom(int row) {
  window_bottom_ = std::clamp(row, 1, kRows);
}

int ConsoleInterpreter::scroll_bottom(int row) const {
  return row <= window_bottom_ ? window_bottom_ : kRows;
}

void ConsoleInterpreter::next_line() {
  const int row = screen_.cursor_row();
  if (row == scroll_bottom(row)) {
    screen_.scroll_up(1, 1, row, kColumns, attr_, 1);
    screen_.set_cursor(row, 1);
  } else {
    screen_.set_cursor(row + 1, 1);
  }
}

void ConsoleInterpreter::dispatch(std::uint8_t final_byte, const SequenceParameters& parameters) {
  const int row = screen_.cursor_row();
  const int column = screen_.cursor_column();
  // Counts and positions: left out or 0 both mean 1.
  const int count = std::max(1, parameters.at(0, 1));
  switch (final_byte) {
    case 'H':  // cursor position: row ; column
    case 'f':
      screen_.set_cursor(std::max(1, parameters.at(0, 1)), std::max(1, parameters.at(1, 1)));
      break;
    case 'A':  // up
      screen_.set_cursor(row - count, column);
      break;
    case 'B':  // down
      screen_.set_cursor(row + count, column);
      break;
    case 'C':  // forward
      screen_.set_cursor(row, column + count);
      break;
    case 'D':  // back
      screen_.set_cursor(row, column - count);
      break;
    case 'J':  // only 2J, the whole screen, is known
      if (parameters.at(0, 0) == 2) {
        screen_.scroll_up(1, 1, kRows, kColumns, attr_, 0);
        screen_.set_cursor(1, 1);
      }
      break;
    case 'K':  // erase from the cursor to the end of its row
      if (parameters.at(0, 0) == 0) screen_.scroll_up(row, column, row, kColumns, attr_, 0);
      break;
    case 's':
      saved_row_ = row;
      saved_column_ = column;
      break;
    case 'u': screen_.set_cursor(saved_row_, saved_column_); break;
    case 'm': sgr(parameters); break;
    default: break;
  }
}

void ConsoleInterpreter::sgr(const SequenceParameters& parameters) {
  // ESC[m is ESC[0m.
  const std::size_t count = std::max<std::size_t>(parameters.count, 1);
  for (std::size_t index = 0; index < count; ++index) {
    const int value = parameters.at(index, 0);
    if (value == 0) {
      foreground_ = 7;
      background_ = 0;
      bright_ = blink_ = reverse_ = false;
    } else if (value == 1) {
      bright_ = true;
    } else if (value == 5) {
      blink_ = true;
    } else if (value == 7) {
      reverse_ = true;
    } else if (value >= 30 && value <= 37) {
      foreground_ = kPcColour[value - 30];
    } else if (value >= 40 && value <= 47) {
      background_ = kPcColour[value - 40];
    }
  }
  update_attribute();
}

void ConsoleInterpreter::update_attribute() {
  // Reverse shows the background colour in front and the foreground behind;
  // bright and blink keep their bits.
  const int front = reverse_ ? background_ : foreground_;
  const int back = reverse_ ? foreground_ : background_;
  attr_ = static_cast<std::uint8_t>(front | (bright_ ? 0x08 : 0) | back << 4 | (blink_ ? 0x80 : 0));
}

void plain_print(VirtualScreen& screen, BytesView line) {
  const std::uint8_t attr = screen.cell(screen.cursor_row(), screen.cursor_column()).attr;
  // Unlike the console, the print wraps lazily: a row is left only when a
  // 81st character arrives or the line ends, so a line of exactly 80
  // characters takes one row.
  bool row_full = false;
  for (char byte : line) {
    if (row_full) {
      whole_screen_line_end(screen, attr);
      row_full = false;
    }
    const int row = screen.cursor_row();
    const int column = screen.cursor_column();
    screen.put(row, column, Cell{static_cast<std::uint8_t>(byte), attr});
    if (column == kColumns) {
      row_full = true;
    } else {
      screen.set_cursor(row, column + 1);
    }
  }
  whole_screen_line_end(screen, attr);
}

}  // namespace morvane::platform
