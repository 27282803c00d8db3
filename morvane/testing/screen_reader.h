// Reading a screen as a person sees it: rows of text, where a text shows,
// and each cell's character and look.
//
// ScreenReader reads an 80x25 virtual screen: the local screen of a
// FakeMachine (the sysop's, status rows included), or the caller's screen
// that CallerScreen draws from the bytes the caller received. Rows and
// columns count from 1, as the toolkit counts them. Texts are the system's
// bytes (code page 437), as the door wrote them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "morvane/platform/console/video.h"
#include "morvane/toolkit/session_values.h"

namespace morvane::testing {

// The look of a cell in a door's own terms: the colour numbers of
// FORECOLOR and BACKCOLOR (toolkit::colour), BOLD (a bright foreground) and
// BLINK. (The door
// interface's morvane::Look is the look a door gives a line; this is what a
// cell shows.)
struct CellLook {
  int fore = toolkit::colour::kWhite;
  int back = toolkit::colour::kBlack;
  bool bold = false;
  bool blink = false;
  bool operator==(const CellLook&) const = default;
};

// The look a PC attribute byte gives: foreground bits 0-2 (blue 1, green 2,
// red 4), bright bit 3, background bits 4-6, blink bit 7.
CellLook look_of_attribute(std::uint8_t attribute);

class ScreenReader {
 public:
  explicit ScreenReader(const platform::VirtualScreen& screen) : screen_(&screen) {}

  // Row `row`'s characters with the blanks at its end left out; "" for a
  // row off the screen.
  std::string row(int row) const;
  // Rows `first` to `last`, each as row() gives it, joined by '\n', with
  // the empty rows at the end left out: rows(1, 23) is the caller's window
  // of the local screen.
  std::string rows(int first, int last) const;
  // The whole screen as rows(1, 25) gives it.
  std::string text() const { return rows(1, platform::VirtualScreen::kRows); }

  // The first row, from the top, that holds `part`; -1 when none does.
  int row_of(std::string_view part) const;
  // The column where `part` first starts in row `row`; -1 when it is not there.
  int column_of(int row, std::string_view part) const;
  // True when some row holds `part`.
  bool shows(std::string_view part) const { return row_of(part) > 0; }
  // How many times `part` shows in the rows, counting each row apart.
  int count(std::string_view part) const;

  // The cell at (row, column): its character and attribute byte.
  platform::Cell cell(int row, int column) const { return screen_->cell(row, column); }
  // The look of the cell at (row, column).
  CellLook look(int row, int column) const { return look_of_attribute(cell(row, column).attr); }

  // Where the cursor stands, and the bells rung so far.
  int cursor_row() const { return screen_->cursor_row(); }
  int cursor_column() const { return screen_->cursor_column(); }
  int bells() const { return screen_->bells(); }

 private:
  const platform::VirtualScreen* screen_;
};

// The cells a ScreenShot keeps, made before its reader.
struct KeptScreen {
  platform::VirtualScreen kept;
};

// A screen kept as it was at one moment, read as ScreenReader reads a
// screen: a value, copied whole.
class ScreenShot : private KeptScreen, public ScreenReader {
 public:
  explicit ScreenShot(const platform::VirtualScreen& screen)
      : KeptScreen{screen}, ScreenReader(kept) {}
  ScreenShot(const ScreenShot& other) : KeptScreen(other), ScreenReader(kept) {}
  ScreenShot& operator=(const ScreenShot& other) {
    kept = other.kept;
    return *this;
  }
};

}  // namespace morvane::testing
