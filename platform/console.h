// The console device "CONS:": an ANSI console driver on the virtual screen.
//
// Bytes written to the console go through a table-driven parser (ground,
// escape, control-sequence states) into the virtual screen, the way a DOS ANSI
// console driver treats them: SGR 0/1/5/7/30-37/40-47, cursor position H and
// f, cursor up/down/forward/back, 2J, erase to end of line, save and restore
// cursor, bell, backspace, CR, LF, tab, wrap at column 80 and scrolling at the
// bottom row. Everything the far side controls is bounded: parameter count,
// number size and sequence length; an over-long sequence is dropped whole.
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
  std::uint8_t attribute() const { return attr_; }

 private:
  enum class State : std::uint8_t { Ground, Escape, Sequence, Overlong };
  void ground(std::uint8_t byte);
  void dispatch(std::uint8_t final_byte);
  void sgr();
  void line_feed();

  VirtualScreen& screen_;
  State state_ = State::Ground;
  static constexpr int kMaxParameters = 16;
  static constexpr int kMaxParameterValue = 9999;
  static constexpr int kMaxSequenceLength = 64;
  int parameters_[kMaxParameters] = {};
  int parameter_count_ = 0;
  bool parameter_started_ = false;
  bool private_marker_ = false;
  int sequence_length_ = 0;
  std::uint8_t attr_ = 0x07;
  int saved_row_ = 1;
  int saved_column_ = 1;
};

// Prints one line (with its line end) at the cursor in the attribute of the
// cell under the cursor, without interpreting any byte but the text itself.
void plain_print(VirtualScreen& screen, BytesView line);

}  // namespace platform
