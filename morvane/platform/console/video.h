// The PC's text screen: a virtual 80x25 screen of character and attribute bytes.
//
// Coordinates are 1-based: row 1 is the top line, column 1 the left edge. An
// attribute is the PC's: bits 0-2 the foreground (blue 1, green 2, red 4), bit
// 3 bright, bits 4-6 the background, bit 7 blink. Characters are code page 437
// bytes. The BIOS video services of the primitives act on this screen; the
// console driver writes into it; the terminal mirror shows it. Every change
// (a cell, the cursor's place, shape or visibility, the bell) bumps
// generation(), so the mirror knows when to look again; a call that leaves
// everything as it was does not bump it.
//
// The screen starts blank (blanks in attribute 07, white on black), with the
// cursor visible at row 1, column 1 in the adapter's standard underline shape:
// scan lines 11 to 12 on a monochrome adapter, 6 to 7 on the others.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

enum class Adapter { Monochrome, Colour, Ega };

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class VirtualScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit VirtualScreen(Adapter adapter = Adapter::Colour);

  // Adapter and mode: mode 7 on a monochrome adapter, 3 (80x25 colour) otherwise.
  Adapter adapter() const { return adapter_; }
  int video_mode() const { return adapter_ == Adapter::Monochrome ? 7 : 3; }
  int columns() const { return kColumns; }
  int active_page() const { return 0; }

  // Cursor position (clamped to the screen), visibility and shape (scan lines).
  void set_cursor(int row, int column);
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  void set_cursor_visible(bool visible);
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor_shape(int start, int stop);
  int cursor_start() const { return cursor_start_; }
  int cursor_stop() const { return cursor_stop_; }

  // BIOS scroll-up of the window with inclusive corners (top, left) and
  // (bottom, right): lines 0 blanks the whole window, and so does a count of
  // at least the window's height; freed lines are filled with blanks in attr.
  // Out-of-range corners are clamped to the screen; a window whose corners
  // cross after clamping is left alone. The cursor does not move.
  void scroll_up(int top, int left, int bottom, int right, std::uint8_t attr, int lines);

  // A cell off the screen reads as a blank in attribute 07; putting one is ignored.
  Cell cell(int row, int column) const;
  void put(int row, int column, Cell cell);
  // The bytes of `text` in attr from the cursor on along its row, the cursor
  // moving one column after each, as put() and set_cursor() for each byte
  // would (and counted in generation() alike); it stops on column 80 when
  // the text reaches it. What does not fit the row is left; returns how many
  // bytes were written.
  std::size_t put_along_row(BytesView text, std::uint8_t attr);

  // The bell: counted here, sounded by the terminal mirror.
  void ring_bell();
  int bells() const { return bells_; }

  std::uint64_t generation() const { return generation_; }

  // The screen as text (for tests, and for the door's last words on standard
  // output): a row's characters (80 bytes; empty for a row off the
  // screen), and the whole screen as its rows joined by '\n', with trailing
  // blanks removed from each row and the blank rows at the bottom left out
  // (a blank screen gives "").
  std::string row_text(int row) const;
  std::string text() const;

 private:
  static bool on_screen(int row, int column) {
    return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
  }
  // A row or column on the screen (from 1) as an index of cells_ (from 0).
  static std::size_t index(int position) { return static_cast<std::size_t>(position - 1); }
  Cell& at(int row, int column) { return cells_[index(row)][index(column)]; }
  const Cell& at(int row, int column) const { return cells_[index(row)][index(column)]; }

  Adapter adapter_;
  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool cursor_visible_ = true;
  int cursor_start_;
  int cursor_stop_;
  int bells_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace morvane::platform
