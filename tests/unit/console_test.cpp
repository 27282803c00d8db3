#include "morvane/platform/console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_picture.h"

namespace {

using morvane::platform::Cell;
using morvane::platform::Console;
using morvane::platform::VirtualScreen;
using morvane::testing_support::picture;
using morvane::testing_support::ScreenPicture;

const std::string kEsc = "\x1b";

// The console is built from the screen, so the screen has to be declared first.
struct ConsoleOnScreen {
  VirtualScreen screen;
  Console console{screen};
  void write(const std::string& bytes) { console.write(bytes); }
  std::pair<int, int> cursor() const { return {screen.cursor_row(), screen.cursor_column()}; }
};

// The parser's actions of every kind arrive at the interpreter: printed text,
// control bytes, dispatched sequences with their parameters; dropped and
// ignored sequences leave nothing.
TEST(Console, EveryKindOfActionReachesTheScreen) {
  ConsoleOnScreen t;
  t.write(kEsc + "[2J" + kEsc + "[1;33;44m" + kEsc + "[5;10HHi\a\r\n");
  t.write(kEsc + "[?25l" + kEsc + "X" + kEsc + "[3C" + kEsc + "[31" + "\xb0");
  EXPECT_EQ(t.screen.cell(5, 10), (Cell{'H', 0x1E}));
  EXPECT_EQ(t.screen.cell(5, 11), (Cell{'i', 0x1E}));
  EXPECT_EQ(t.screen.cell(6, 4), (Cell{0xB0, 0x1E}));
  EXPECT_EQ(t.screen.text(), std::string(4, '\n') + "         Hi\n   \xb0");
  EXPECT_EQ(t.screen.bells(), 1);
  EXPECT_EQ(t.cursor(), std::pair(6, 5));
  EXPECT_EQ(t.console.attribute(), 0x1E);
  t.write(kEsc + "[0");
  EXPECT_TRUE(t.console.in_sequence());
  t.write("m");
  EXPECT_FALSE(t.console.in_sequence());
  EXPECT_EQ(t.console.attribute(), 0x07);
}

// A stream like the door's: clear, colours, positions, bells, tabs, saved
// cursor, a hidden-cursor request, an over-long sequence, high bytes, wraps
// and enough lines to scroll.
std::string realistic_stream() {
  std::string s = kEsc + "[2J" + kEsc + "[0;1;33;40m" + "Welcome to the board\r\n";
  s += kEsc + "[5;10H" + kEsc + "[0;1;5;31;44mPLEASE Try Later . . ." + kEsc + "[0m\r\n";
  s += "\a\tTab\tstops\b\bXY" + kEsc + "[s" + kEsc + "[10;70H" + kEsc + "[7m";
  s += "wrapping past the edge of the screen" + kEsc + "[u" + kEsc + "[K";
  s += kEsc + "[?25l" + kEsc + "[" + std::string(70, '7') + "m" + "\xb0\xb1\xb2\xdb";
  s += kEsc + "X" + kEsc + "[31" + "\r" + kEsc + "[;H" + kEsc + "[3B" + kEsc + "[12C";
  for (int line = 0; line < 30; ++line) {
    s += kEsc + "[0;" + std::to_string(30 + line % 8) + ";4" + std::to_string(line % 8) + "m";
    s += "Line " + std::to_string(line) + " of the scrolling text\r\n";
  }
  // The 100 signs run past column 80 and wrap. The two line feeds on row 25 then scroll twice,
  // with a colour other than the default in force.
  s += kEsc + "[1;32m" + std::string(100, '=') + kEsc + "[25;1H\n\n" + kEsc + "[0m";
  return s;
}

TEST(Console, SplitAtEveryByteGivesTheSameScreen) {
  const std::string stream = realistic_stream();
  ConsoleOnScreen whole;
  whole.write(stream);
  const ScreenPicture want = picture(whole.screen);
  // Makes sure that the reference run really acted on the stream, as two blank screens would also
  // be equal.
  ASSERT_GT(want.bells, 0);
  // Starts and ends with an empty write, and cuts inside every sequence in between.
  for (std::size_t split = 0; split <= stream.size(); ++split) {
    ConsoleOnScreen t;
    t.write(stream.substr(0, split));
    t.write(stream.substr(split));
    ASSERT_EQ(picture(t.screen), want) << "split at " << split;
    ASSERT_EQ(t.console.attribute(), whole.console.attribute()) << "split at " << split;
  }
  // The extreme case, one write per byte. The generation must match as well, so it may not depend
  // on the number of writes.
  ConsoleOnScreen bytewise;
  for (char byte : stream) bytewise.write(std::string(1, byte));
  EXPECT_EQ(picture(bytewise.screen), want);
  EXPECT_EQ(bytewise.screen.generation(), whole.screen.generation());
}

}  // namespace
