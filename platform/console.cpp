// The ANSI console driver behind "CONS:", and the plain screen print.
//
// The parser is a table per state: rows of byte ranges, each with the action
// the byte takes and the state that follows, expanded once at compile time
// into a 256-entry lookup per state. The interpreter below the parser acts on
// the virtual screen only through its cursor, cells and scroll_up().
//
// Conventions a reader would otherwise guess at:
// - The cursor is the screen's own; nothing here keeps a second copy.
// - A printed byte at column 80 wraps at once: right after the 80th
//   character of a row is written the cursor goes to column 1 of the next row
//   (scrolling the whole screen up when that was row 25), as a DOS console
//   does. A full 80-column line followed by CR LF therefore leaves one blank
//   row; the toolkit writes at most 79 columns on its own rows for this
//   reason.
// - Line feed moves down only; carriage return alone goes to column 1.
// - Tab moves (without writing) to the next stop at columns 9, 17, ..., 73
//   and then to 80; backspace moves one column left and erases nothing.
// - Missing or zero counts and positions mean 1; positions are clamped to the
//   screen; cursor moves stop at the edges and never scroll.
// - Parameters beyond the 16th are ignored; numbers stop growing at 9999.
// - A byte that cannot stand inside a control sequence (a control byte, DEL
//   or a byte from 128 up) drops the unfinished sequence and is then treated
//   as ordinary text; ESC there starts a new escape.
#include "platform/console.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

using State = Console::State;
using Action = Console::Action;

struct Transition {
  std::uint8_t first;
  std::uint8_t last;
  Action action;
  State next;
};

struct Step {
  Action action = Action::Drop;
  State next = State::Ground;
};

// Ground: text and the five control bytes the driver acts on. Every other
// byte, control bytes included, shows as its code page 437 glyph.
constexpr Transition kGround[] = {
    {0x00, 0x06, Action::Print, State::Ground},
    {0x07, 0x07, Action::Execute, State::Ground},  // BEL
    {0x08, 0x0A, Action::Execute, State::Ground},  // BS, HT, LF
    {0x0B, 0x0C, Action::Print, State::Ground},
    {0x0D, 0x0D, Action::Execute, State::Ground},  // CR
    {0x0E, 0x1A, Action::Print, State::Ground},
    {0x1B, 0x1B, Action::StartEscape, State::Escape},
    {0x1C, 0xFF, Action::Print, State::Ground},
};

// Escape: only a control sequence is known; ESC and any other byte vanish.
constexpr Transition kEscape[] = {
    {0x00, 0xFF, Action::Drop, State::Ground},
    {0x5B, 0x5B, Action::StartSequence, State::Sequence},  // '['
};

constexpr Transition kSequence[] = {
    {0x00, 0xFF, Action::Abort, State::Ground},
    {0x1B, 0x1B, Action::StartEscape, State::Escape},
    {0x20, 0x2F, Action::Mark, State::Sequence},  // intermediate bytes
    {0x30, 0x39, Action::Digit, State::Sequence},
    {0x3A, 0x3A, Action::Mark, State::Sequence},  // ':' sub-parameters: not ours
    {0x3B, 0x3B, Action::Separator, State::Sequence},
    {0x3C, 0x3F, Action::Mark, State::Sequence},  // private markers, e.g. '?'
    {0x40, 0x7E, Action::Dispatch, State::Ground},
};

// Over-long: the rest of the sequence is eaten up to its final byte.
constexpr Transition kOverlong[] = {
    {0x00, 0xFF, Action::Abort, State::Ground},
    {0x1B, 0x1B, Action::StartEscape, State::Escape},
    {0x20, 0x3F, Action::Drop, State::Overlong},
    {0x40, 0x7E, Action::Drop, State::Ground},
};

// Later rows win, so a table can open with a catch-all row.
template <std::size_t N>
constexpr std::array<Step, 256> expand(const Transition (&rows)[N]) {
  std::array<Step, 256> steps{};
  for (const Transition& row : rows) {
    for (int byte = row.first; byte <= row.last; ++byte) steps[byte] = Step{row.action, row.next};
  }
  return steps;
}

constexpr std::array<std::array<Step, 256>, 4> kTables = {expand(kGround), expand(kEscape),
                                                          expand(kSequence), expand(kOverlong)};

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

Console::Console(VirtualScreen& screen) : screen_(screen) {}

void Console::write(BytesView bytes) {
  for (char byte : bytes) feed(static_cast<std::uint8_t>(byte));
}

void Console::feed(std::uint8_t byte) {
  const Step step = kTables[static_cast<int>(state_)][byte];
  state_ = step.next;
  switch (step.action) {
    case Action::Print:
      print(byte);
      break;
    case Action::Execute:
      execute(byte);
      break;
    case Action::Drop:
      break;
    case Action::StartEscape:
      sequence_length_ = 1;
      break;
    case Action::StartSequence:
      parameter_count_ = 0;
      current_parameter_ = -1;
      parameter_seen_ = false;
      ignored_ = false;
      ++sequence_length_;
      break;
    case Action::Digit:
    case Action::Separator:
    case Action::Mark:
      collect(step.action, byte);
      break;
    case Action::Dispatch:
      if (parameter_seen_) end_parameter();
      if (!ignored_) dispatch(byte);
      break;
    case Action::Abort:
      feed(byte);  // once more, now in the ground state
      break;
  }
}

void Console::collect(Action action, std::uint8_t byte) {
  // Room must stay for the final byte; a sequence that has none by then is
  // over-long and everything up to its final byte is eaten unseen.
  if (++sequence_length_ >= kMaxSequenceLength) {
    state_ = State::Overlong;
    return;
  }
  switch (action) {
    case Action::Digit:
      parameter_seen_ = true;
      current_parameter_ =
          std::min(kMaxParameterValue, std::max(current_parameter_, 0) * 10 + (byte - '0'));
      break;
    case Action::Separator:
      parameter_seen_ = true;
      end_parameter();
      break;
    default:
      ignored_ = true;
      break;
  }
}

void Console::end_parameter() {
  if (parameter_count_ < kMaxParameters) parameters_[parameter_count_++] = current_parameter_;
  current_parameter_ = -1;
}

int Console::parameter(int index, int fallback) const {
  if (index >= parameter_count_ || parameters_[index] < 0) return fallback;
  return parameters_[index];
}

void Console::print(std::uint8_t byte) {
  const int row = screen_.cursor_row();
  const int column = screen_.cursor_column();
  screen_.put(row, column, Cell{byte, attr_});
  if (column == kColumns) {
    next_line();
  } else {
    screen_.set_cursor(row, column + 1);
  }
}

void Console::execute(std::uint8_t byte) {
  const int row = screen_.cursor_row();
  const int column = screen_.cursor_column();
  switch (byte) {
    case kBel:
      screen_.ring_bell();
      break;
    case kBackspace:
      screen_.set_cursor(row, column - 1);  // clamped at column 1
      break;
    case kTab:
      screen_.set_cursor(row, std::min(kColumns, (column - 1) / 8 * 8 + 9));
      break;
    case kLineFeed:
      if (row == scroll_bottom(row)) {
        screen_.scroll_up(1, 1, row, kColumns, attr_, 1);
      } else {
        screen_.set_cursor(row + 1, column);
      }
      break;
    case kReturn:
      screen_.set_cursor(row, 1);
      break;
    default:
      break;
  }
}

void Console::next_line() {
  const int row = screen_.cursor_row();
  if (row == scroll_bottom(row)) {
    screen_.scroll_up(1, 1, row, kColumns, attr_, 1);
    screen_.set_cursor(row, 1);
  } else {
    screen_.set_cursor(row + 1, 1);
  }
}

int Console::scroll_bottom(int row) const { return row <= window_bottom_ ? window_bottom_ : kRows; }

void Console::set_window_bottom(int row) { window_bottom_ = std::clamp(row, 1, kRows); }

void Console::dispatch(std::uint8_t final_byte) {
  const int row = screen_.cursor_row();
  const int column = screen_.cursor_column();
  // Counts and positions: left out or 0 both mean 1.
  const int count = std::max(1, parameter(0, 1));
  switch (final_byte) {
    case 'H':  // cursor position: row ; column
    case 'f':
      screen_.set_cursor(std::max(1, parameter(0, 1)), std::max(1, parameter(1, 1)));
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
      if (parameter(0, 0) == 2) {
        screen_.scroll_up(1, 1, kRows, kColumns, attr_, 0);
        screen_.set_cursor(1, 1);
      }
      break;
    case 'K':  // erase from the cursor to the end of its row
      if (parameter(0, 0) == 0) screen_.scroll_up(row, column, row, kColumns, attr_, 0);
      break;
    case 's':
      saved_row_ = row;
      saved_column_ = column;
      break;
    case 'u':
      screen_.set_cursor(saved_row_, saved_column_);
      break;
    case 'm':
      sgr();
      break;
    default:
      break;
  }
}

void Console::sgr() {
  // ESC[m is ESC[0m.
  const int count = std::max(parameter_count_, 1);
  for (int index = 0; index < count; ++index) {
    const int value = parameter(index, 0);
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

void Console::update_attribute() {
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

}  // namespace platform
