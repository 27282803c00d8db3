// Feeds arbitrary bytes to the console driver and the plain screen print.
//
// The first two bytes choose a split point; the rest is written once whole
// and once in two pieces, through the driver's two layers as the console
// joins them, and both screens must agree cell for cell, and both parsers
// on their state. After
// every write the cursor must be on the screen; after the plain print it must
// stand at column 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "morvane/platform/console/console_interpreter.h"
#include "morvane/platform/console/console_parser.h"
#include "morvane/platform/console/video.h"

namespace {

void check_cursor(const morvane::platform::VirtualScreen& screen) {
  if (screen.cursor_row() < 1 || screen.cursor_row() > morvane::platform::VirtualScreen::kRows ||
      screen.cursor_column() < 1 ||
      screen.cursor_column() > morvane::platform::VirtualScreen::kColumns) {
    std::abort();
  }
}

bool same_screen(const morvane::platform::VirtualScreen& a,
                 const morvane::platform::VirtualScreen& b) {
  for (int row = 1; row <= morvane::platform::VirtualScreen::kRows; ++row) {
    for (int column = 1; column <= morvane::platform::VirtualScreen::kColumns; ++column) {
      if (!(a.cell(row, column) == b.cell(row, column))) return false;
    }
  }
  return a.cursor_row() == b.cursor_row() && a.cursor_column() == b.cursor_column() &&
         a.bells() == b.bells();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t split_choice = data[0] | std::size_t{data[1]} << 8;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t split = bytes.empty() ? 0 : split_choice % (bytes.size() + 1);

  morvane::platform::VirtualScreen whole_screen;
  morvane::platform::ConsoleParser whole;
  morvane::platform::ConsoleInterpreter whole_driver(whole_screen);
  whole.write(bytes, whole_driver);
  check_cursor(whole_screen);

  morvane::platform::VirtualScreen split_screen;
  morvane::platform::ConsoleParser pieces;
  morvane::platform::ConsoleInterpreter pieces_driver(split_screen);
  pieces.write(bytes.substr(0, split), pieces_driver);
  check_cursor(split_screen);
  pieces.write(bytes.substr(split), pieces_driver);
  check_cursor(split_screen);

  if (!same_screen(whole_screen, split_screen) ||
      whole_driver.attribute() != pieces_driver.attribute() || whole.state() != pieces.state()) {
    std::abort();
  }

  morvane::platform::plain_print(whole_screen, bytes);
  check_cursor(whole_screen);
  if (whole_screen.cursor_column() != 1) std::abort();
  return 0;
}
