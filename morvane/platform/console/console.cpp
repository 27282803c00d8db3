// The console device: the parser and the interpreter joined.
#include "morvane/platform/console/console.h"

#include "morvane/platform/console/console_interpreter.h"
#include "morvane/platform/console/console_parser.h"

namespace morvane::platform {

// Bytes pass through the parser, which calls the interpreter for each action; both keep their
// state between writes, so one Driver must serve the whole stream.
struct Console::Driver {
  explicit Driver(VirtualScreen& screen) : interpreter(screen) {}
  ConsoleParser parser;
  ConsoleInterpreter interpreter;
};

Console::Console(VirtualScreen& screen) : driver_(std::make_unique<Driver>(screen)) {}

// Defined here, where Driver is complete, because unique_ptr's deleter cannot delete an incomplete
// type.
Console::~Console() = default;

void Console::write(BytesView bytes) {
  driver_->parser.write(bytes, driver_->interpreter);
}

void Console::set_window_bottom(int row) {
  driver_->interpreter.set_window_bottom(row);
}

std::uint8_t Console::attribute() const {
  return driver_->interpreter.attribute();
}

// Also true after a lone ESC and while an over-long sequence is being dropped.
bool Console::in_sequence() const {
  return driver_->parser.state() != ConsoleParser::State::Ground;
}

}  // namespace morvane::platform
