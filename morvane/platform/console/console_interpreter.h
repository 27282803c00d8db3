// The second layer of the console driver: the interpreter, actions onto the
// virtual screen.
//
// It takes the parser's actions (print a byte, execute a control byte,
// dispatch a control sequence) and carries them out the way a DOS ANSI
// console driver does: SGR 0/1/5/7/30-37/40-47, cursor position H and f,
// cursor up/down/forward/back, 2J, erase to end of line, save and restore
// cursor, bell, backspace, CR, LF, tab, wrap at column 80 and scrolling at the
// bottom row. Text goes in at the screen's cursor, so a cursor placed by the
// screen primitives is where the next print starts.
//
// plain_print() is the plain screen print: no escape interpretation, the
// screen's current attribute, and the whole screen scrolls past the bottom.
#pragma once

#include <cstdint>

#include "morvane/platform/bytes.h"
#include "morvane/platform/console/console_parser.h"
#include "morvane/platform/console/video.h"

namespace morvane::platform {

class ConsoleInterpreter final : public ConsoleActions {
 public:
  explicit ConsoleInterpreter(VirtualScreen& screen);

  void print(std::uint8_t byte) override;
  void print_run(BytesView bytes) override;
  void execute(std::uint8_t control) override;
  void dispatch(std::uint8_t final_byte, const SequenceParameters& parameters) override;

  // The attribute text is written in now (07 until a colour sequence arrives).
  std::uint8_t attribute() const { return attr_; }

  // The last row of the scrolling window (25, the whole screen, at first).
  // While the cursor is inside the window, a line feed or a wrap on its last
  // row scrolls the window alone, so rows below it (the sysop's status rows)
  // are never scrolled or written by running text. Below the window the
  // screen scrolls as a whole.
  void set_window_bottom(int row);

 private:
  void sgr(const SequenceParameters& parameters);
  void update_attribute();
  // Cursor to column 1 of the next row, scrolling the window (or below it
  // the whole screen) at its last row.
  void next_line();
  int scroll_bottom(int row) const;

  VirtualScreen& screen_;

  // The look of text, kept as ANSI asks for it; attr_ is the PC attribute
  // it gives. Colours here are PC colour numbers (blue 1, red 4).
  int foreground_ = 7;
  int background_ = 0;
  bool bright_ = false;
  bool blink_ = false;
  bool reverse_ = false;
  std::uint8_t attr_ = 0x07;

  int window_bottom_ = VirtualScreen::kRows;
  int saved_row_ = 1;
  int saved_column_ = 1;
};

// Prints one line (with its line end) at the cursor in the attribute of the
// cell under the cursor, without interpreting any byte but the text itself.
void plain_print(VirtualScreen& screen, BytesView line);

}  // namespace morvane::platform
