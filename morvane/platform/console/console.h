// The console device "CONS:": an ANSI console driver on the virtual screen.
//
// Two layers: the parser (morvane/platform/console/console_parser.h) turns the byte stream
// into actions, and the interpreter (morvane/platform/console/console_interpreter.h) carries
// them out on the virtual screen. Console joins the two for callers that
// write bytes; a sequence split over several write() calls acts exactly as if
// written in one piece.
#pragma once

#include <cstdint>

#include "morvane/platform/bytes.h"
#include "morvane/platform/console/console_interpreter.h"
#include "morvane/platform/console/console_parser.h"
#include "morvane/platform/console/video.h"

namespace morvane::platform {

class Console {
 public:
  using State = ConsoleParser::State;

  explicit Console(VirtualScreen& screen) : interpreter_(screen) {}
  void write(BytesView bytes) { parser_.write(bytes, interpreter_); }
  // The last row of the scrolling window; see ConsoleInterpreter.
  void set_window_bottom(int row) { interpreter_.set_window_bottom(row); }
  // The attribute text is written in now (07 until a colour sequence arrives).
  std::uint8_t attribute() const { return interpreter_.attribute(); }
  State state() const { return parser_.state(); }

 private:
  ConsoleParser parser_;
  ConsoleInterpreter interpreter_;
};

}  // namespace morvane::platform
