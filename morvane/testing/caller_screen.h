// The caller's screen: the bytes the caller received, drawn as a BBS
// caller's ANSI terminal of 80 columns and 25 rows shows them.
//
// The bytes are drawn by the system's own ANSI console driver (the one the
// local screen uses) on a virtual screen of their own, so a door's test
// needs no terminal emulator: colours, cursor positions, "[2J", bells,
// backspaces, wrapping at column 80 and scrolling at row 25. Two things a
// caller's terminal does beyond the console: a form feed (12) clears the
// screen and puts the cursor at the top left, and ANSI music (ESC "[M"
// through SO, 14) is played, never shown: each tune is kept in tunes(), as
// the music text the terminal played ("MBT160L8..."). Every screen the
// caller saw before a clear (a form feed, or ESC "[2J") is kept in
// cleared(), so a door that clears between its steps can be read at each.
//
//   CallerScreen caller(rig.caller_bytes());
//   EXPECT_EQ(caller.row(1), "Hello, John!");
//   EXPECT_EQ(caller.look(1, 1), (CellLook{.fore = 6, .bold = true}));
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "morvane/platform/console/console.h"
#include "morvane/platform/console/video.h"
#include "morvane/testing/screen_reader.h"

namespace morvane::testing {

// The screen and console a CallerScreen draws on (made before its reader).
struct CallerTerminal {
  platform::VirtualScreen screen;
  platform::Console console{screen};
};

class CallerScreen : private CallerTerminal, public ScreenReader {
 public:
  CallerScreen() : ScreenReader(CallerTerminal::screen) {}
  // A screen that has received `bytes`.
  explicit CallerScreen(std::string_view bytes) : CallerScreen() { feed(bytes); }
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  // Draws more bytes; a sequence cut between two calls acts as one piece.
  void feed(std::string_view bytes);
  // The tunes played so far, each its music text from "M" up to SO.
  const std::vector<std::string>& tunes() const { return tunes_; }
  // The screen as it stands, kept as a value.
  ScreenShot shot() const { return ScreenShot(CallerTerminal::screen); }
  // The screens as they stood just before each clear, oldest first; a
  // screen with no text on it (cleared twice over) is not kept.
  const std::vector<ScreenShot>& cleared() const { return cleared_; }

 private:
  void draw(std::string_view bytes);
  void keep_before_clear();

  std::string pending_;  // ESC or ESC "[" held until the next byte says what it starts
  bool in_music_ = false;
  std::string tune_;
  std::vector<std::string> tunes_;
  std::vector<ScreenShot> cleared_;
};

}  // namespace morvane::testing
