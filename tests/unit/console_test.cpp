#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Cell;
using platform::Console;
using platform::VirtualScreen;

const std::string kEsc = "\x1b";

// Everything a person at the screen could see, plus the bell count.
struct Picture {
  std::vector<Cell> cells;
  int row = 0;
  int column = 0;
  int bells = 0;
  bool operator==(const Picture&) const = default;
};

Picture picture(const VirtualScreen& screen) {
  Picture p;
  for (int row = 1; row <= VirtualScreen::kRows; ++row) {
    for (int column = 1; column <= VirtualScreen::kColumns; ++column) {
      p.cells.push_back(screen.cell(row, column));
    }
  }
  p.row = screen.cursor_row();
  p.column = screen.cursor_column();
  p.bells = screen.bells();
  return p;
}

struct ConsoleOnScreen {
  VirtualScreen screen;
  Console console{screen};
  void write(const std::string& bytes) { console.write(bytes); }
  void at(int row, int column) { screen.set_cursor(row, column); }
  std::pair<int, int> cursor() const { return {screen.cursor_row(), screen.cursor_column()}; }
};

// A letter per row (row 1 'A', row 2 'B', ...) across the first 10 columns.
void mark_rows(VirtualScreen& screen) {
  for (int row = 1; row <= VirtualScreen::kRows; ++row) {
    for (int column = 1; column <= 10; ++column) {
      screen.put(row, column, Cell{static_cast<std::uint8_t>('A' + row - 1), 0x07});
    }
  }
}

TEST(Console, ColourSequencesGiveThePcAttribute) {
  struct Case {
    std::string sequence;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"", 0x07},
      {"[30m", 0x00},
      {"[31m", 0x04},  // red
      {"[32m", 0x02},  // green
      {"[33m", 0x06},  // yellow shows brown
      {"[34m", 0x01},  // blue
      {"[35m", 0x05},  // magenta
      {"[36m", 0x03},  // cyan
      {"[37m", 0x07},  // white
      {"[40m", 0x07},
      {"[41m", 0x47},
      {"[42m", 0x27},
      {"[43m", 0x67},
      {"[44m", 0x17},
      {"[45m", 0x57},
      {"[46m", 0x37},
      {"[47m", 0x77},
      {"[1;33m", 0x0E},  // bright brown is yellow
      {"[1m", 0x0F},
      {"[5m", 0x87},
      {"[7m", 0x70},
      {"[7m" + kEsc + "[7m", 0x70},        // reverse is a state, not a swap
      {"[7;1;31;42m", 0x4A},               // green shown bright on red
      {"[31;7m", 0x40},                    // colour before reverse
      {"[0;1;5;33;40m", 0x8E},             // the toolkit's default look, blinking
      {"[0;1;33;44m", 0x1E},               // bright yellow on blue
      {"[1;31m" + kEsc + "[0m", 0x07},     // 0 resets everything
      {"[1;5;7;31m" + kEsc + "[m", 0x07},  // no parameter is 0
      {"[1;31m" + kEsc + "[;m", 0x07},     // empty parameters are 0
      {"[1;;32m", 0x02},                   // the empty middle one resets
      {"[31m" + kEsc + "[1m", 0x0C},       // attributes add up
      {"[4;31m", 0x04},                    // underline is not known: ignored
      {"[8;99;1000;31m", 0x04},            // unknown parameters ignored
      {"[3;38;48;31m", 0x04},
  };
  for (const Case& c : cases) {
    ConsoleOnScreen t;
    const std::string sequence = c.sequence.empty() ? "" : kEsc + c.sequence;
    t.write(sequence + "X");
    EXPECT_EQ(t.screen.cell(1, 1), (Cell{'X', c.attr})) << c.sequence;
    EXPECT_EQ(t.console.attribute(), c.attr) << c.sequence;
    EXPECT_EQ(t.cursor(), std::pair(1, 2)) << c.sequence;
  }
}

TEST(Console, CursorSequencesMoveAndClamp) {
  struct Case {
    std::string sequence;
    int row, column;
  };
  // Each case starts at row 10, column 10.
  const Case cases[] = {
      {"[H", 1, 1},        {"[f", 1, 1},         {"[5;20H", 5, 20},        {"[5;20f", 5, 20},
      {"[;20H", 1, 20},    {"[5H", 5, 1},        {"[5;H", 5, 1},           {"[0;0H", 1, 1},
      {"[26;81H", 25, 80}, {"[99;200H", 25, 80}, {"[123456789;5f", 25, 5}, {"[25;80H", 25, 80},
      {"[A", 9, 10},       {"[3A", 7, 10},       {"[0A", 9, 10},           {"[9A", 1, 10},
      {"[20A", 1, 10},     {"[B", 11, 10},       {"[15B", 25, 10},         {"[99999B", 25, 10},
      {"[C", 10, 11},      {"[70C", 10, 80},     {"[100C", 10, 80},        {"[D", 10, 9},
      {"[9D", 10, 1},      {"[50D", 10, 1},      {"[2;3;4H", 2, 3},
  };
  for (const Case& c : cases) {
    ConsoleOnScreen t;
    t.at(10, 10);
    t.write(kEsc + c.sequence);
    EXPECT_EQ(t.cursor(), std::pair(c.row, c.column)) << c.sequence;
    EXPECT_EQ(t.screen.text(), "") << c.sequence;
  }
}

TEST(Console, CursorMovesNeverScroll) {
  ConsoleOnScreen t;
  mark_rows(t.screen);
  const Picture before = picture(t.screen);
  t.at(25, 80);
  t.write(kEsc + "[5B" + kEsc + "[5C");
  t.at(1, 1);
  t.write(kEsc + "[5A" + kEsc + "[5D");
  Picture after = picture(t.screen);
  after.row = before.row;
  after.column = before.column;
  EXPECT_EQ(after, before);
}

TEST(Console, ControlBytes) {
  struct Case {
    const char* name;
    int row, column;
    std::string bytes;
    int want_row, want_column;
  };
  const Case cases[] = {
      {"backspace", 5, 5, "\b", 5, 4},
      {"backspace at column 1", 5, 1, "\b", 5, 1},
      {"backspaces stop at column 1", 5, 3, "\b\b\b\b\b", 5, 1},
      {"return", 5, 40, "\r", 5, 1},
      {"line feed keeps the column", 5, 40, "\n", 6, 40},
      {"return line feed", 5, 40, "\r\n", 6, 1},
      {"tab from 1", 5, 1, "\t", 5, 9},
      {"tab from 8", 5, 8, "\t", 5, 9},
      {"tab from 9", 5, 9, "\t", 5, 17},
      {"tab from 16", 5, 16, "\t", 5, 17},
      {"tab from 72", 5, 72, "\t", 5, 73},
      {"tab from 73 stops at 80", 5, 73, "\t", 5, 80},
      {"tab at 80", 5, 80, "\t", 5, 80},
      {"two tabs", 5, 3, "\t\t", 5, 17},
      {"bell does not move", 5, 5, "\a", 5, 5},
  };
  for (const Case& c : cases) {
    ConsoleOnScreen t;
    t.at(c.row, c.column);
    t.write(c.bytes);
    EXPECT_EQ(t.cursor(), std::pair(c.want_row, c.want_column)) << c.name;
    EXPECT_EQ(t.screen.text(), "") << c.name;
  }
}

TEST(Console, BackspaceIsNotDestructive) {
  ConsoleOnScreen t;
  t.write("abc\b\bX");
  EXPECT_EQ(t.screen.row_text(1).substr(0, 4), "aXc ");
  EXPECT_EQ(t.cursor(), std::pair(1, 3));
}

TEST(Console, TabWritesNothing) {
  ConsoleOnScreen t;
  t.write("abcdefghij\r\tX");
  EXPECT_EQ(t.screen.row_text(1).substr(0, 10), "abcdefghXj");
}

TEST(Console, BellRingsThroughTheScreen) {
  ConsoleOnScreen t;
  t.write("a\ab\a\a");
  EXPECT_EQ(t.screen.bells(), 3);
  EXPECT_EQ(t.screen.row_text(1).substr(0, 3), "ab ");
}

TEST(Console, ClearScreenUsesTheCurrentAttributeAndHomes) {
  ConsoleOnScreen t;
  mark_rows(t.screen);
  t.at(12, 40);
  t.write(kEsc + "[1;33;44m" + kEsc + "[2J");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(t.screen.cell(row, column), (Cell{' ', 0x1E})) << row << "," << column;
    }
  }
  EXPECT_EQ(t.cursor(), std::pair(1, 1));
}

TEST(Console, OtherEraseDisplaySequencesAreIgnored) {
  for (const std::string sequence : {"[J", "[0J", "[1J", "[3J"}) {
    ConsoleOnScreen t;
    mark_rows(t.screen);
    const Picture before = picture(t.screen);
    t.write(kEsc + sequence);
    EXPECT_EQ(picture(t.screen), before) << sequence;
  }
}

TEST(Console, EraseToEndOfLine) {
  for (const std::string sequence : {"[K", "[0K"}) {
    ConsoleOnScreen t;
    mark_rows(t.screen);
    t.at(3, 4);
    t.write(kEsc + "[44m" + kEsc + sequence);
    EXPECT_EQ(t.screen.row_text(3), "CCC" + std::string(77, ' ')) << sequence;
    EXPECT_EQ(t.screen.cell(3, 3), (Cell{'C', 0x07}));
    for (int column = 4; column <= 80; ++column) {
      EXPECT_EQ(t.screen.cell(3, column), (Cell{' ', 0x17})) << column;
    }
    EXPECT_EQ(t.screen.row_text(2).substr(0, 10), "BBBBBBBBBB");
    EXPECT_EQ(t.screen.row_text(4).substr(0, 10), "DDDDDDDDDD");
    EXPECT_EQ(t.cursor(), std::pair(3, 4));
  }
}

TEST(Console, SaveAndRestoreCursor) {
  ConsoleOnScreen t;
  t.write(kEsc + "[u");
  EXPECT_EQ(t.cursor(), std::pair(1, 1));  // nothing saved yet: home
  t.at(7, 33);
  t.write(kEsc + "[s" + kEsc + "[20;5Hfar away" + kEsc + "[uX");
  EXPECT_EQ(t.screen.cell(7, 33).ch, 'X');
  EXPECT_EQ(t.cursor(), std::pair(7, 34));
  t.write(kEsc + "[1;1H" + kEsc + "[u");  // restoring twice gives the same place
  EXPECT_EQ(t.cursor(), std::pair(7, 33));
}

TEST(Console, PrintableBytesIncludeOtherControlsAndHighBytes) {
  ConsoleOnScreen t;
  const std::string bytes("\x00\x01\x0b\x0c\x0e\x1a\x1c\x1f\x7f\x80\xb0\xdb\xff", 13);
  t.write(bytes);
  EXPECT_EQ(t.screen.row_text(1).substr(0, bytes.size()), bytes);
  EXPECT_EQ(t.cursor(), std::pair(1, 14));
}

TEST(Console, WrapsRightAfterTheEightiethCharacter) {
  ConsoleOnScreen t;
  t.write(std::string(79, 'a'));
  EXPECT_EQ(t.cursor(), std::pair(1, 80));
  t.write("b");
  EXPECT_EQ(t.cursor(), std::pair(2, 1));
  t.write("c");
  EXPECT_EQ(t.screen.row_text(1), std::string(79, 'a') + "b");
  EXPECT_EQ(t.screen.cell(2, 1).ch, 'c');
  EXPECT_EQ(t.cursor(), std::pair(2, 2));
}

TEST(Console, LineFeedAtTheBottomScrollsTheWholeScreen) {
  ConsoleOnScreen t;
  mark_rows(t.screen);
  t.write(kEsc + "[25;5H" + kEsc + "[41m\n");
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(t.screen.row_text(row).substr(0, 10), std::string(10, 'A' + row)) << row;
  }
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(t.screen.cell(25, column), (Cell{' ', 0x47})) << column;
  }
  EXPECT_EQ(t.cursor(), std::pair(25, 5));
}

TEST(Console, WrapAtTheBottomRightScrolls) {
  ConsoleOnScreen t;
  mark_rows(t.screen);
  t.write(kEsc + "[25;79HyZ");
  EXPECT_EQ(t.screen.row_text(1).substr(0, 10), "BBBBBBBBBB");
  EXPECT_EQ(t.screen.row_text(24), std::string(10, 'Y') + std::string(68, ' ') + "yZ");
  EXPECT_EQ(t.screen.row_text(25), std::string(80, ' '));
  EXPECT_EQ(t.cursor(), std::pair(25, 1));
}

TEST(Console, EscapeNotFollowedByBracketIsDroppedWithItsByte) {
  struct Case {
    std::string bytes;
    std::string row;
  };
  const Case cases[] = {
      {kEsc + "XAB", "AB"},
      {kEsc + "cAB", "AB"},
      {kEsc + "\rAB", "AB"},
      {kEsc + kEsc + "[31mAB", "[31mAB"},  // the second ESC went with the first
      {"A" + kEsc, "A"},                   // a trailing ESC waits and shows nothing
  };
  for (const Case& c : cases) {
    ConsoleOnScreen t;
    t.write(c.bytes);
    EXPECT_EQ(t.screen.row_text(1).substr(0, c.row.size() + 1), c.row + " ");
    EXPECT_EQ(t.console.attribute(), 0x07);
  }
}

TEST(Console, PrivateAndUnknownSequencesAreIgnored) {
  for (const std::string sequence :
       {"[?25l", "[?25h", "[?7h", "[=7h", "[6n", "[5Z", "[1 q", "[3:4m", "[>c", "[?1;31m"}) {
    ConsoleOnScreen t;
    t.at(5, 5);
    t.write(kEsc + sequence + "X");
    EXPECT_EQ(t.screen.cell(5, 5), (Cell{'X', 0x07})) << sequence;
    EXPECT_EQ(t.cursor(), std::pair(5, 6)) << sequence;
    EXPECT_EQ(t.console.state(), Console::State::Ground) << sequence;
  }
}

TEST(Console, ByteThatCannotBeInASequenceDropsItAndActs) {
  struct Case {
    std::string bytes;
    std::string row1, row2;
  };
  const Case cases[] = {
      {kEsc + "[31\r\nX", "", "X"},
      {kEsc + "[1;\xb0X", "\xb0X", ""},
      {kEsc + "[31" + kEsc + "[32mX", "X", ""},  // ESC starts afresh
  };
  for (const Case& c : cases) {
    ConsoleOnScreen t;
    t.write(c.bytes);
    EXPECT_EQ(t.screen.row_text(1).substr(0, c.row1.size() + 1), c.row1 + " ") << c.bytes;
    EXPECT_EQ(t.screen.row_text(2).substr(0, c.row2.size() + 1), c.row2 + " ") << c.bytes;
  }
  ConsoleOnScreen t;
  t.write(kEsc + "[31" + kEsc + "[32mX");
  EXPECT_EQ(t.screen.cell(1, 1), (Cell{'X', 0x02}));
  ConsoleOnScreen u;
  u.write(kEsc + "[31\x7fX");
  EXPECT_EQ(u.screen.row_text(1).substr(0, 3), "\x7fX ");
  EXPECT_EQ(u.screen.cell(1, 2).attr, 0x07);
}

// The longest sequence taken is 64 bytes, ESC and final byte included.
TEST(Console, OverlongSequenceIsDroppedWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string row;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"64 bytes act", kEsc + "[" + std::string(59, '0') + "31mX", "X", 0x04},
      {"65 bytes are dropped", kEsc + "[" + std::string(60, '0') + "31mX", "X", 0x07},
      {"long run of parameters", kEsc + "[" + std::string(500, '1') + "mX", "X", 0x07},
      {"long run of separators", kEsc + "[" + std::string(300, ';') + "HX", "X", 0x07},
      {"private marker and digits", kEsc + "[?" + std::string(200, '9') + "lX", "X", 0x07},
      {"the first letter ends it", kEsc + "[" + std::string(100, '2') + "HELLO", "ELLO", 0x07},
  };
  for (const Case& c : cases) {
    ConsoleOnScreen t;
    t.at(3, 3);
    t.write(c.bytes);
    EXPECT_EQ(t.screen.row_text(3), "  " + c.row + std::string(78 - c.row.size(), ' ')) << c.name;
    EXPECT_EQ(t.screen.cell(3, 3).attr, c.attr) << c.name;
    EXPECT_EQ(t.console.state(), Console::State::Ground) << c.name;
  }
}

TEST(Console, ParametersBeyondTheSixteenthAreIgnored) {
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "0;";
  ConsoleOnScreen t;
  t.write(kEsc + "[" + fifteen + "31mX");  // 31 is the 16th
  EXPECT_EQ(t.screen.cell(1, 1).attr, 0x04);
  ConsoleOnScreen u;
  u.write(kEsc + "[" + fifteen + "0;31mX");  // 31 is the 17th
  EXPECT_EQ(u.screen.cell(1, 1).attr, 0x07);
  ConsoleOnScreen v;
  v.at(10, 10);
  v.write(kEsc + "[4;6;" + fifteen + "1H");
  EXPECT_EQ(v.cursor(), std::pair(4, 6));
}

TEST(Console, WritesAtACursorPlacedOnTheScreen) {
  ConsoleOnScreen t;
  t.write("abc");
  t.at(20, 70);
  t.write("def");
  EXPECT_EQ(t.screen.row_text(20).substr(69, 4), "def ");
  EXPECT_EQ(t.cursor(), std::pair(20, 73));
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
  s += kEsc + "[1;32m" + std::string(100, '=') + kEsc + "[25;1H\n\n" + kEsc + "[0m";
  return s;
}

TEST(Console, SplitAtEveryByteGivesTheSameScreen) {
  const std::string stream = realistic_stream();
  ConsoleOnScreen whole;
  whole.write(stream);
  const Picture want = picture(whole.screen);
  ASSERT_GT(want.bells, 0);
  for (std::size_t split = 0; split <= stream.size(); ++split) {
    ConsoleOnScreen t;
    t.write(stream.substr(0, split));
    t.write(stream.substr(split));
    ASSERT_EQ(picture(t.screen), want) << "split at " << split;
    ASSERT_EQ(t.console.attribute(), whole.console.attribute()) << "split at " << split;
  }
  ConsoleOnScreen bytewise;
  for (char byte : stream) bytewise.write(std::string(1, byte));
  EXPECT_EQ(picture(bytewise.screen), want);
  EXPECT_EQ(bytewise.screen.generation(), whole.screen.generation());
}

TEST(PlainPrint, ShowsEveryByteLiterallyAndEndsTheLine) {
  ConsoleOnScreen t;
  const std::string line = "A" + kEsc + "[31mB\r\n\a\bC";
  platform::plain_print(t.screen, line);
  EXPECT_EQ(t.screen.row_text(1).substr(0, line.size() + 1), line + " ");
  for (std::size_t i = 0; i < line.size(); ++i) EXPECT_EQ(t.screen.cell(1, i + 1).attr, 0x07);
  EXPECT_EQ(t.screen.bells(), 0);
  EXPECT_EQ(t.cursor(), std::pair(2, 1));
}

TEST(PlainPrint, UsesTheAttributeUnderTheCursor) {
  ConsoleOnScreen t;
  t.write(kEsc + "[1;33;44m" + kEsc + "[2J" + kEsc + "[0m");  // blue screen, console back to 07
  t.at(3, 5);
  platform::plain_print(t.screen, "Hi");
  EXPECT_EQ(t.screen.cell(3, 5), (Cell{'H', 0x1E}));
  EXPECT_EQ(t.screen.cell(3, 6), (Cell{'i', 0x1E}));
  EXPECT_EQ(t.cursor(), std::pair(4, 1));
}

TEST(PlainPrint, AnEmptyLineOnlyEndsTheLine) {
  ConsoleOnScreen t;
  t.at(7, 30);
  platform::plain_print(t.screen, "");
  EXPECT_EQ(t.cursor(), std::pair(8, 1));
  EXPECT_EQ(t.screen.text(), "");
}

TEST(PlainPrint, LongLinesWrapAndAFullRowTakesOneRow) {
  struct Case {
    std::size_t length;
    int rows_used;
  };
  const Case cases[] = {{79, 1}, {80, 1}, {81, 2}, {160, 2}, {161, 3}};
  for (const Case& c : cases) {
    ConsoleOnScreen t;
    std::string line;
    for (std::size_t i = 0; i < c.length; ++i) line += static_cast<char>('a' + i % 26);
    platform::plain_print(t.screen, line);
    std::string shown;
    for (int row = 1; row <= c.rows_used; ++row) shown += t.screen.row_text(row);
    EXPECT_EQ(shown.substr(0, c.length), line) << c.length;
    EXPECT_EQ(t.cursor(), std::pair(c.rows_used + 1, 1)) << c.length;
  }
}

TEST(PlainPrint, AtTheBottomTheWholeScreenScrolls) {
  ConsoleOnScreen t;
  mark_rows(t.screen);
  t.screen.put(25, 1, Cell{'Y', 0x4F});
  t.at(25, 1);
  platform::plain_print(t.screen, "last line");
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(t.screen.row_text(row).substr(0, 10), std::string(10, 'A' + row)) << row;
  }
  EXPECT_EQ(t.screen.row_text(24).substr(0, 10), "last lineY");
  EXPECT_EQ(t.screen.cell(24, 1), (Cell{'l', 0x4F}));
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(t.screen.cell(25, column), (Cell{' ', 0x4F})) << column;
  }
  EXPECT_EQ(t.cursor(), std::pair(25, 1));
}

TEST(PlainPrint, WrapsOffTheBottomRow) {
  ConsoleOnScreen t;
  mark_rows(t.screen);
  t.at(25, 71);
  platform::plain_print(t.screen, std::string(15, '#'));
  EXPECT_EQ(t.screen.row_text(23).substr(70), std::string(10, '#'));
  EXPECT_EQ(t.screen.row_text(24).substr(0, 6),
            "#####"
            " ");
  EXPECT_EQ(t.screen.row_text(22).substr(0, 10), "XXXXXXXXXX");
  EXPECT_EQ(t.cursor(), std::pair(25, 1));
}

}  // namespace
