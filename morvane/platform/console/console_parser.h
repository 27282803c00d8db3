// The first layer of the console driver: the ANSI parser, bytes to actions.
//
// Each byte written gives at most one action for the interpreter below: print
// a byte, execute a control byte, or dispatch a control sequence with its
// parameters. The parser knows nothing of the screen. It is table-driven with
// named states (ground, escape, control sequence, over-long) and bounds
// everything the far side controls: parameter count, number size and
// sequence length; an over-long sequence is dropped whole. Its state lives
// between calls, so a sequence split over several writes gives exactly the
// actions it gives in one piece.
#pragma once

#include <array>
#include <cstdint>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

// The numeric parameters of one control sequence, in the order they came.
struct SequenceParameters {
  static constexpr std::size_t kMax = 16;
  static constexpr int kOmitted = -1;  // a parameter left out, as in ESC[;5H

  std::array<int, kMax> values{};
  std::size_t count = 0;

  // Parameters beyond the 16th are dropped.
  void add(int value) {
    if (count < kMax) values[count++] = value;
  }
  // The parameter at index (from 0), or fallback when it is missing or omitted.
  int at(std::size_t index, int fallback) const {
    return index >= count || values[index] == kOmitted ? fallback : values[index];
  }
};

// What the parser hands on, one call per action: the console driver's
// interpreter carries the actions out; a test can record them.
class ConsoleActions {
 public:
  // Put byte on the screen at the cursor.
  virtual void print(std::uint8_t byte) = 0;
  // A run of bytes to print, one after the other, as print() would each.
  virtual void print_run(BytesView bytes) {
    for (char byte : bytes) print(static_cast<std::uint8_t>(byte));
  }
  // A control byte: bell, backspace, tab, line feed or return.
  virtual void execute(std::uint8_t control) = 0;
  // A control sequence ended by final_byte, with its parameters.
  virtual void dispatch(std::uint8_t final_byte, const SequenceParameters& parameters) = 0;

 protected:
  ~ConsoleActions() = default;
};

class ConsoleParser {
 public:
  enum class State : std::uint8_t { Ground, Escape, Sequence, Overlong };
  // What a byte does in a state; the parser's tables map every byte of every
  // state to one of these and to the state that follows.
  enum class Role : std::uint8_t {
    Print,          // hand the byte on to be printed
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

  static constexpr int kMaxParameters = SequenceParameters::kMax;
  static constexpr int kMaxParameterValue = 9999;
  // Bytes of one control sequence, counted from the ESC up to and including
  // its final byte.
  static constexpr int kMaxSequenceLength = 64;

  // Parses bytes, handing each action to actions as it completes.
  void write(BytesView bytes, ConsoleActions& actions);
  State state() const { return state_; }

 private:
  void feed(std::uint8_t byte, ConsoleActions& actions);
  void collect(Role role, std::uint8_t byte);
  void end_parameter();

  State state_ = State::Ground;
  SequenceParameters parameters_;
  int current_parameter_ = SequenceParameters::kOmitted;
  bool parameter_seen_ = false;  // any digit or ';' since the '['
  bool ignored_ = false;         // a private marker or intermediate was seen
  int sequence_length_ = 0;
  bool dispatched_ = false;  // the last byte fed dispatched a sequence
  // The last sequence dispatched that came whole in one write, from its ESC
  // to its final byte, and what it dispatched: the same bytes again (the
  // colour of every echoed key) dispatch the same without being parsed.
  Bytes last_sequence_;
  std::uint8_t last_final_ = 0;
  SequenceParameters last_parameters_;
};

}  // namespace morvane::platform
