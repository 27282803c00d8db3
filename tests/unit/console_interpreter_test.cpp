#include "morvane/platform/console/console_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_picture.h"

namespace {

using morvane::platform::Cell;
using morvane::platform::ConsoleInterpreter;
using morvane::platform::SequenceParameters;
using morvane::platform::VirtualScreen;
using morvane::testing_support::picture;
using morvane::testing_support::ScreenPicture;

// The parameters of a sequence as they stand between '[' and the final byte:
// "1;;32" is 1, omitted, 32; "" is none at all.
SequenceParameters parameters(const std::string& text) {
  SequenceParameters out;
  // Without this return an empty text would give one omitted parameter instead of none.
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    // At the last part find gives npos, and substr then takes whatever is left. For "5;" the
    // second round starts at the end of the text and adds an omitted parameter.
    const std::size_t end = text.find(';', start);
    const std::string part = text.substr(start, end - start);
    out.add(part.empty() ? SequenceParameters::kOmitted : std::stoi(part));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// The screen is declared before the interpreter because members are initialised in that order and
// the interpreter is built from the screen.
struct InterpreterOnScreen {
  VirtualScreen screen;
  ConsoleInterpreter interpreter{screen};
  // Sends each byte to print, even a control code, which then shows as a glyph. Use control() to
  // have such a byte carried out.
  void text(const std::string& bytes) {
    for (char byte : bytes) interpreter.print(static_cast<std::uint8_t>(byte));
  }
  void control(const std::string& bytes) {
    for (char byte : bytes) interpreter.execute(static_cast<std::uint8_t>(byte));
  }
  void sequence(const std::string& parameter_text, char final_byte) {
    interpreter.dispatch(static_cast<std::uint8_t>(final_byte), parameters(parameter_text));
  }
  // Sets the cursor on the screen directly, without telling the interpreter.
  void at(int row, int column) { screen.set_cursor(row, column); }
  std::pair<int, int> cursor() const { return {screen.cursor_row(), screen.cursor_column()}; }
};

// A letter per row (row 1 'A', row 2 'B', ...) across the first 10 columns.
void mark_rows(VirtualScreen& screen) {
  // Row 25 gets 'Y'. Columns 11 to 80 are left alone, and the letters show after a scroll which
  // row has moved where.
  for (int row = 1; row <= VirtualScreen::kRows; ++row) {
    for (int column = 1; column <= 10; ++column) {
      screen.put(row, column, Cell{static_cast<std::uint8_t>('A' + row - 1), 0x07});
    }
  }
}

// The low digit of the attribute is the foreground, with 8 added for bright, and the high digit is
// the background, with 8 added for blinking. Sequence colours and PC colours number red and blue
// the other way round, so 31 gives 4 and 34 gives 1. For "7;1;31;42" the reverse puts red (4)
// behind and green (2) in front, and bright makes the 2 an A: 0x4A.
TEST(ConsoleInterpreter, ColourSequencesGiveThePcAttribute) {
  // An empty list sends no sequence at all, while a list holding "" sends one without parameters,
  // which resets.
  struct Case {
    std::vector<std::string> sgr;  // the parameters of each ESC[...m in turn
    std::uint8_t attr;
  };
  const Case cases[] = {
      {{}, 0x07},
      {{"30"}, 0x00},
      {{"31"}, 0x04},  // red
      {{"32"}, 0x02},  // green
      {{"33"}, 0x06},  // yellow shows brown
      {{"34"}, 0x01},  // blue
      {{"35"}, 0x05},  // magenta
      {{"36"}, 0x03},  // cyan
      {{"37"}, 0x07},  // white
      {{"40"}, 0x07},
      {{"41"}, 0x47},
      {{"42"}, 0x27},
      {{"43"}, 0x67},
      {{"44"}, 0x17},
      {{"45"}, 0x57},
      {{"46"}, 0x37},
      {{"47"}, 0x77},
      {{"1;33"}, 0x0E},  // bright brown is yellow
      {{"1"}, 0x0F},
      {{"5"}, 0x87},
      {{"7"}, 0x70},
      {{"7", "7"}, 0x70},        // reverse is a state, not a swap
      {{"7;1;31;42"}, 0x4A},     // green shown bright on red
      {{"31;7"}, 0x40},          // colour before reverse
      {{"0;1;5;33;40"}, 0x8E},   // the toolkit's default look, blinking
      {{"0;1;33;44"}, 0x1E},     // bright yellow on blue
      {{"1;31", "0"}, 0x07},     // 0 resets everything
      {{"1;5;7;31", ""}, 0x07},  // no parameter is 0
      {{"1;31", ";"}, 0x07},     // empty parameters are 0
      {{"1;;32"}, 0x02},         // the empty middle one resets
      {{"31", "1"}, 0x0C},       // attributes add up
      {{"4;31"}, 0x04},          // underline is not known: ignored
      {{"8;99;1000;31"}, 0x04},  // unknown parameters ignored
      {{"3;38;48;31"}, 0x04},
  };
  for (const Case& c : cases) {
    InterpreterOnScreen t;
    std::string label;
    for (const std::string& sgr : c.sgr) {
      t.sequence(sgr, 'm');
      label += "[" + sgr + "m";
    }
    // A printed cell proves that the attribute is used for writing, not merely reported. The
    // cursor at column 2 shows that the colour sequences themselves moved nothing.
    t.text("X");
    EXPECT_EQ(t.screen.cell(1, 1), (Cell{'X', c.attr})) << label;
    EXPECT_EQ(t.interpreter.attribute(), c.attr) << label;
    EXPECT_EQ(t.cursor(), std::pair(1, 2)) << label;
  }
}

// An omitted parameter and a 0 both count as 1, for positions as well as for steps: from row 10,
// "0" with 'A' gives row 9. Results are held inside the screen, so 20 up from row 10 ends on row 1
// and 26;81 lands on 25;80. A third parameter of 'H' is ignored.
TEST(ConsoleInterpreter, CursorSequencesMoveAndClamp) {
  struct Case {
    std::string parameters;
    char final_byte;
    int row, column;
  };
  // Each case starts at row 10, column 10.
  const Case cases[] = {
      {"", 'H', 1, 1},         {"", 'f', 1, 1},        {"5;20", 'H', 5, 20},
      {"5;20", 'f', 5, 20},    {";20", 'H', 1, 20},    {"5", 'H', 5, 1},
      {"5;", 'H', 5, 1},       {"0;0", 'H', 1, 1},     {"26;81", 'H', 25, 80},
      {"99;200", 'H', 25, 80}, {"9999;5", 'f', 25, 5}, {"25;80", 'H', 25, 80},
      {"", 'A', 9, 10},        {"3", 'A', 7, 10},      {"0", 'A', 9, 10},
      {"9", 'A', 1, 10},       {"20", 'A', 1, 10},     {"", 'B', 11, 10},
      {"15", 'B', 25, 10},     {"9999", 'B', 25, 10},  {"", 'C', 10, 11},
      {"70", 'C', 10, 80},     {"100", 'C', 10, 80},   {"", 'D', 10, 9},
      {"9", 'D', 10, 1},       {"50", 'D', 10, 1},     {"2;3;4", 'H', 2, 3},
  };
  for (const Case& c : cases) {
    InterpreterOnScreen t;
    t.at(10, 10);
    t.sequence(c.parameters, c.final_byte);
    const std::string label = "[" + c.parameters + c.final_byte;
    EXPECT_EQ(t.cursor(), std::pair(c.row, c.column)) << label;
    EXPECT_EQ(t.screen.text(), "") << label;
  }
}

// Pushes against all four edges from the corners. A move down from row 25 must stop there, unlike
// a line feed, which scrolls.
TEST(ConsoleInterpreter, CursorMovesNeverScroll) {
  InterpreterOnScreen t;
  mark_rows(t.screen);
  const ScreenPicture before = picture(t.screen);
  t.at(25, 80);
  t.sequence("5", 'B');
  t.sequence("5", 'C');
  t.at(1, 1);
  t.sequence("5", 'A');
  t.sequence("5", 'D');
  ScreenPicture after = picture(t.screen);
  // The cursor is meant to differ, so its place is copied over and the comparison covers the rest
  // of the picture.
  after.row = before.row;
  after.column = before.column;
  EXPECT_EQ(after, before);
}

// Tab stops stand at 1, 9, 17 and so on up to 73. From 73 the next would be 81, so the cursor
// stops at 80 and does not wrap. None of these bytes may write a cell, which the empty screen text
// confirms.
TEST(ConsoleInterpreter, ControlBytes) {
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
    InterpreterOnScreen t;
    t.at(c.row, c.column);
    t.control(c.bytes);
    EXPECT_EQ(t.cursor(), std::pair(c.want_row, c.want_column)) << c.name;
    EXPECT_EQ(t.screen.text(), "") << c.name;
  }
}

// After "abc" the cursor is at column 4. Two backspaces bring it to 2 with b and c still shown,
// and the X then replaces only the b.
TEST(ConsoleInterpreter, BackspaceIsNotDestructive) {
  InterpreterOnScreen t;
  t.text("abc");
  t.control("\b\b");
  t.text("X");
  EXPECT_EQ(t.screen.row_text(1).substr(0, 4), "aXc ");
  EXPECT_EQ(t.cursor(), std::pair(1, 3));
}

// The return goes to column 1 and the tab to 9, so the X replaces the i while a to h stay as they
// were.
TEST(ConsoleInterpreter, TabWritesNothing) {
  InterpreterOnScreen t;
  t.text("abcdefghij");
  t.control("\r\t");
  t.text("X");
  EXPECT_EQ(t.screen.row_text(1).substr(0, 10), "abcdefghXj");
}

// The bell takes no column: a and b end up side by side although one rang between them.
TEST(ConsoleInterpreter, BellRingsThroughTheScreen) {
  InterpreterOnScreen t;
  t.text("a");
  t.control("\a");
  t.text("b");
  t.control("\a\a");
  EXPECT_EQ(t.screen.bells(), 3);
  EXPECT_EQ(t.screen.row_text(1).substr(0, 3), "ab ");
}

// Bright (8) and brown (6) give E, and blue behind gives 1, hence 0x1E in all cells, including
// those that held letters. The cursor goes from 12,40 to 1,1.
TEST(ConsoleInterpreter, ClearScreenUsesTheCurrentAttributeAndHomes) {
  InterpreterOnScreen t;
  mark_rows(t.screen);
  t.at(12, 40);
  t.sequence("1;33;44", 'm');
  t.sequence("2", 'J');
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell, which avoids up to 2000 failures for one fault.
      ASSERT_EQ(t.screen.cell(row, column), (Cell{' ', 0x1E})) << row << "," << column;
    }
  }
  EXPECT_EQ(t.cursor(), std::pair(1, 1));
}

// Only parameter 2 clears. Here the whole picture is compared, so the cursor must stay where it
// was too.
TEST(ConsoleInterpreter, OtherEraseDisplaySequencesAreIgnored) {
  for (const std::string parameter : {"", "0", "1", "3"}) {
    InterpreterOnScreen t;
    mark_rows(t.screen);
    const ScreenPicture before = picture(t.screen);
    t.sequence(parameter, 'J');
    EXPECT_EQ(picture(t.screen), before) << parameter;
  }
}

// From column 4 to 80 are 77 cells, and the cell under the cursor is one of them. They take the
// current attribute, 0x17 for "44" over the default 0x07, while columns 1 to 3 keep both letter
// and attribute. The cursor does not move.
TEST(ConsoleInterpreter, EraseToEndOfLine) {
  for (const std::string parameter : {"", "0"}) {
    InterpreterOnScreen t;
    mark_rows(t.screen);
    t.at(3, 4);
    t.sequence("44", 'm');
    t.sequence(parameter, 'K');
    EXPECT_EQ(t.screen.row_text(3), "CCC" + std::string(77, ' ')) << parameter;
    EXPECT_EQ(t.screen.cell(3, 3), (Cell{'C', 0x07}));
    for (int column = 4; column <= 80; ++column) {
      EXPECT_EQ(t.screen.cell(3, column), (Cell{' ', 0x17})) << column;
    }
    EXPECT_EQ(t.screen.row_text(2).substr(0, 10), "BBBBBBBBBB");
    EXPECT_EQ(t.screen.row_text(4).substr(0, 10), "DDDDDDDDDD");
    EXPECT_EQ(t.cursor(), std::pair(3, 4));
  }
}

// The saved place outlives its use. Printing X after the first restore moves the cursor to column
// 34, yet the second restore goes back to 33.
TEST(ConsoleInterpreter, SaveAndRestoreCursor) {
  InterpreterOnScreen t;
  t.sequence("", 'u');
  EXPECT_EQ(t.cursor(), std::pair(1, 1));  // nothing saved yet: home
  t.at(7, 33);
  t.sequence("", 's');
  t.sequence("20;5", 'H');
  t.text("far away");
  t.sequence("", 'u');
  t.text("X");
  EXPECT_EQ(t.screen.cell(7, 33).ch, 'X');
  EXPECT_EQ(t.cursor(), std::pair(7, 34));
  t.sequence("1;1", 'H');
  t.sequence("", 'u');  // restoring twice gives the same place
  EXPECT_EQ(t.cursor(), std::pair(7, 33));
}

// An unknown final byte must neither print nor move anything, so the X lands exactly where the
// cursor was put.
TEST(ConsoleInterpreter, UnknownSequencesAreIgnored) {
  struct Case {
    std::string parameters;
    char final_byte;
  };
  const Case cases[] = {{"6", 'n'}, {"5", 'Z'}, {"25", 'l'}, {"25", 'h'},
                        {"1", 'q'}, {"", 'c'},  {"3", 'S'},  {"1;2", 'r'}};
  for (const Case& c : cases) {
    InterpreterOnScreen t;
    t.at(5, 5);
    t.sequence(c.parameters, c.final_byte);
    t.text("X");
    const std::string label = "[" + c.parameters + c.final_byte;
    EXPECT_EQ(t.screen.cell(5, 5), (Cell{'X', 0x07})) << label;
    EXPECT_EQ(t.cursor(), std::pair(5, 6)) << label;
    // The text leaves out trailing blanks and rows, so an X at 5,5 reads as four line ends, four
    // spaces and the X.
    EXPECT_EQ(t.screen.text(), std::string(4, '\n') + "    X") << label;
  }
}

// Telling controls from text happens before print is called. Once there, even 0x07 and 0x1B are
// glyphs that take one column each, and no bell rings.
TEST(ConsoleInterpreter, PrintsEveryByteAsItsGlyph) {
  InterpreterOnScreen t;
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end.
  const std::string bytes("\x00\x01\x07\x0a\x0b\x0c\x0d\x0e\x1a\x1b\x1c\x1f\x7f\x80\xb0\xdb\xff",
                          17);
  t.text(bytes);
  EXPECT_EQ(t.screen.row_text(1).substr(0, bytes.size()), bytes);
  EXPECT_EQ(t.screen.bells(), 0);
  EXPECT_EQ(t.cursor(), std::pair(1, 18));
}

// The cursor moves on as soon as column 80 is filled and does not wait for the next character. A
// return and line feed after exactly 80 characters therefore leaves an empty row.
TEST(ConsoleInterpreter, WrapsRightAfterTheEightiethCharacter) {
  InterpreterOnScreen t;
  t.text(std::string(79, 'a'));
  EXPECT_EQ(t.cursor(), std::pair(1, 80));
  t.text("b");
  EXPECT_EQ(t.cursor(), std::pair(2, 1));
  t.text("c");
  EXPECT_EQ(t.screen.row_text(1), std::string(79, 'a') + "b");
  EXPECT_EQ(t.screen.cell(2, 1).ch, 'c');
  EXPECT_EQ(t.cursor(), std::pair(2, 2));
}

// Each row takes the letter of the one below, so row 1 shows 'B', which is 'A' + 1. The new bottom
// row is filled with the current attribute, 0x47 after "41", and the cursor keeps column 5.
TEST(ConsoleInterpreter, LineFeedAtTheBottomScrollsTheWholeScreen) {
  InterpreterOnScreen t;
  mark_rows(t.screen);
  t.sequence("25;5", 'H');
  t.sequence("41", 'm');
  t.control("\n");
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(t.screen.row_text(row).substr(0, 10), std::string(10, static_cast<char>('A' + row)))
        << row;
  }
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(t.screen.cell(25, column), (Cell{' ', 0x47})) << column;
  }
  EXPECT_EQ(t.cursor(), std::pair(25, 5));
}

// The y fills column 79 and the Z column 80, and that wrap scrolls at once. The old bottom row is
// then row 24: ten Y, 68 spaces and "yZ".
TEST(ConsoleInterpreter, WrapAtTheBottomRightScrolls) {
  InterpreterOnScreen t;
  mark_rows(t.screen);
  t.sequence("25;79", 'H');
  t.text("yZ");
  EXPECT_EQ(t.screen.row_text(1).substr(0, 10), "BBBBBBBBBB");
  EXPECT_EQ(t.screen.row_text(24), std::string(10, 'Y') + std::string(68, ' ') + "yZ");
  EXPECT_EQ(t.screen.row_text(25), std::string(80, ' '));
  EXPECT_EQ(t.cursor(), std::pair(25, 1));
}

// The interpreter must go by the screen's own cursor, because here it is moved without a sequence.
TEST(ConsoleInterpreter, WritesAtACursorPlacedOnTheScreen) {
  InterpreterOnScreen t;
  t.text("abc");
  t.at(20, 70);
  t.text("def");
  EXPECT_EQ(t.screen.row_text(20).substr(69, 4), "def ");
  EXPECT_EQ(t.cursor(), std::pair(20, 73));
}

TEST(PlainPrint, ShowsEveryByteLiterallyAndEndsTheLine) {
  InterpreterOnScreen t;
  const std::string line = "A\x1b[31mB\r\n\a\bC";
  morvane::platform::plain_print(t.screen, line);
  EXPECT_EQ(t.screen.row_text(1).substr(0, line.size() + 1), line + " ");
  for (int column = 1; column <= static_cast<int>(line.size()); ++column)
    EXPECT_EQ(t.screen.cell(1, column).attr, 0x07);
  EXPECT_EQ(t.screen.bells(), 0);
  EXPECT_EQ(t.cursor(), std::pair(2, 1));
}

TEST(PlainPrint, UsesTheAttributeUnderTheCursor) {
  InterpreterOnScreen t;
  t.sequence("1;33;44", 'm');  // blue screen, interpreter back to 07
  t.sequence("2", 'J');
  t.sequence("0", 'm');
  t.at(3, 5);
  morvane::platform::plain_print(t.screen, "Hi");
  EXPECT_EQ(t.screen.cell(3, 5), (Cell{'H', 0x1E}));
  EXPECT_EQ(t.screen.cell(3, 6), (Cell{'i', 0x1E}));
  EXPECT_EQ(t.cursor(), std::pair(4, 1));
}

TEST(PlainPrint, AnEmptyLineOnlyEndsTheLine) {
  InterpreterOnScreen t;
  t.at(7, 30);
  morvane::platform::plain_print(t.screen, "");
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
    InterpreterOnScreen t;
    std::string line;
    for (std::size_t i = 0; i < c.length; ++i) line += static_cast<char>('a' + i % 26);
    morvane::platform::plain_print(t.screen, line);
    std::string shown;
    for (int row = 1; row <= c.rows_used; ++row) shown += t.screen.row_text(row);
    EXPECT_EQ(shown.substr(0, c.length), line) << c.length;
    EXPECT_EQ(t.cursor(), std::pair(c.rows_used + 1, 1)) << c.length;
  }
}

TEST(PlainPrint, AtTheBottomTheWholeScreenScrolls) {
  InterpreterOnScreen t;
  mark_rows(t.screen);
  t.screen.put(25, 1, Cell{'Y', 0x4F});
  t.at(25, 1);
  morvane::platform::plain_print(t.screen, "last line");
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(t.screen.row_text(row).substr(0, 10), std::string(10, static_cast<char>('A' + row)))
        << row;
  }
  EXPECT_EQ(t.screen.row_text(24).substr(0, 10), "last lineY");
  EXPECT_EQ(t.screen.cell(24, 1), (Cell{'l', 0x4F}));
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(t.screen.cell(25, column), (Cell{' ', 0x4F})) << column;
  }
  EXPECT_EQ(t.cursor(), std::pair(25, 1));
}

TEST(PlainPrint, WrapsOffTheBottomRow) {
  InterpreterOnScreen t;
  mark_rows(t.screen);
  t.at(25, 71);
  morvane::platform::plain_print(t.screen, std::string(15, '#'));
  EXPECT_EQ(t.screen.row_text(23).substr(70), std::string(10, '#'));
  EXPECT_EQ(t.screen.row_text(24).substr(0, 6),
            "#####"
            " ");
  EXPECT_EQ(t.screen.row_text(22).substr(0, 10), "XXXXXXXXXX");
  EXPECT_EQ(t.cursor(), std::pair(25, 1));
}

}  // namespace
