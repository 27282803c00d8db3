// A terminal screen for tests: bytes in, what a person would see out.
//
// VtermScreen feeds bytes to libvterm, a real terminal emulator (xterm-like:
// colours, cursor movement, alternate screen, cursor visibility), and answers
// questions about the resulting screen. Rows and columns are 1-based, as on
// the virtual PC screen. Feed in any pieces: libvterm keeps its parser state
// between calls.
//
// Encoding::Utf8 (the default) reads the bytes as UTF-8, as the sysop's
// terminal does. Encoding::Cp437 reads them as a BBS caller's terminal does:
// every byte from 128 up is the code page 437 character (shown as its UTF-8
// glyph by row_text() and cell_text()); bytes below 128, escape sequences
// included, pass as they are.
//
// Colours: fg() and bg() give the ANSI colour number 0-7 of SGR 30-37 / 40-47
// (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white),
// 8-15 for the bright colours of SGR 90-97 / 100-107, and -1 for the
// terminal's default colour. Bold is not turned into a bright colour: SGR
// 1;31 reads as bold() true and fg() 1.
#pragma once

#include <string>
#include <string_view>
#include <utility>

struct VTerm;
struct VTermScreen;

namespace morvane::testing_support {

class VtermScreen {
 public:
  enum class Encoding { Utf8, Cp437 };

  explicit VtermScreen(int rows = 25, int columns = 80, Encoding encoding = Encoding::Utf8);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // A row's characters as UTF-8, trailing blanks trimmed; empty for a row
  // off the screen.
  std::string row_text(int row) const;
  // All rows joined by '\n', each trimmed, trailing empty rows dropped.
  std::string text() const;
  // One cell's character as UTF-8 (" " for an empty cell).
  std::string cell_text(int row, int column) const;

  int fg(int row, int column) const;
  int bg(int row, int column) const;
  bool bold(int row, int column) const;
  bool blink(int row, int column) const;
  bool underline(int row, int column) const;
  bool reverse(int row, int column) const;

  // Cursor position (1-based) and visibility.
  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const { return cursor_visible_; }
  // True while the alternate screen is shown.
  bool alternate_screen() const { return alternate_screen_; }
  // Bells (BEL) received so far.
  int bells() const { return bells_; }
  // What the terminal has answered since the last call, as it sends it back
  // to the door: its cursor-position reports (ESC [6n) and the like.
  std::string take_answers() { return std::exchange(answers_, {}); }

 private:
  friend struct VtermCallbacks;
  bool cell(int row, int column, void* into) const;

  VTerm* vterm_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  Encoding encoding_;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  int bells_ = 0;
  std::string answers_;
};

}  // namespace morvane::testing_support
