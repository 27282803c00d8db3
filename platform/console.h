// The console device "CONS:": an ANSI console driver on the virtual screen.
//
// Bytes written to the console go through a table-driven parser (ground,
// escape, control-sequence and over-long states) into the virtual screen, the
// way a DOS ANSI console driver treats them: SGR 0/1/5/7/30-37/40-47, cursor
// position H and f, cursor up/down/forward/back, 2J, erase to end of line,
// save and restore cursor, bell, backspace, CR, LF, tab, wrap at column 80
// and scrolling at the bottom row. Text goes in at the screen's cursor, so a
// cursor placed by the screen primitives is where the next write starts.
// Everything the far side controls is bounded: parameter count, number size
// and sequence length; an over-long sequence is dropped whole. The parser's
// state lives between write() calls: a sequence split over several writes
// acts exactly as if written in one piece.
//
// plain_print() is the plain screen print: no escape interpretation, the
// screen's current attribute, and the whole screen scrolls past the bottom.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "platform/video.h"

namespace platform {

class Console {
 public:
  explicit Console(VirtualScreen& screen);
  void write(BytesView bytes);
  // The last row of the scrolling window (25, the whole screen, at first).
  // While the cursor is inside the window, a line feed or a wrap on its last
  // row scrolls the window alone, so rows below it (the sysop's status rows)
  // are never scrolled or written by running text. Below the window the
  // screen scrolls as a whole.
  void set_window_bottom(int row);
  // The attribute text is written in now (07 until a colour sequence arrives).
  std::uint8_t attribute() const { return attr_; }

  enum class State : std::uint8_t { Ground, Escape, Sequence, Overlong };
  // What a byte does in a state; the parser's tables map every byte of every
  // state to one of these and to the state that follows.
  enum class Action : std::uint8_t {
    Print,          // put the byte on the screen at the cursor
    Execute,        // a control byte: bell, backspace, tab, line feed, return
    Drop,           // forget the byte
    StartEscape,    // ESC: a new escape begins
    StartSequence,  // '[' after ESC: a control sequence begins
    Digit,          // a parameter digit
    Separator,      // ';' between parameters
    Mark,           // private marker or intermediate byte: the sequence is ignored
    Dispatch,       // the final byte: the sequence acts
    Abort,          // a byte that cannot be part of a sequence: drop the
                    // unfinished sequence and treat the byte as ground text
  };
  State state() const { return state_; }

  static constexpr int kMaxParameters = 16;
  static constexpr int kMaxParameterValue = 9999;
  // Bytes of one control sequence, counted from the ESC up to and including
  // its final byte.
  static constexpr int kMaxSequenceLength = 64;

 private:
  void feed(std::uint8_t byte);
  void print(std::uint8_t byte);
  void execute(std::uint8_t byte);
  void collect(Action action, std::uint8_t byte);
  void end_parameter();
  int parameter(int index, int fallback) const;
  void dispatch(std::uint8_t final_byte);
  void sgr();
  void next_line();
  int scroll_bottom(int row) const;
  void update_attribute();

  VirtualScreen& screen_;
  State state_ = State::Ground;
  int parameters_[kMaxParameters] = {};  // -1 marks a parameter left out
  int parameter_count_ = 0;
  int current_parameter_ = -1;
  bool parameter_seen_ = false;  // any digit or ';' since the '['
  bool ignored_ = false;         // a private marker or intermediate was seen
  int sequence_length_ = 0;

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

}  // namespace platform
