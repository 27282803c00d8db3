// Screen primitives on a real virtual screen.
#include <gtest/gtest.h>

#include <string>

#include "morvane/prim/screen.h"
#include "tests/support/screen_fill.h"

namespace {

using morvane::platform::Adapter;
using morvane::platform::Cell;
using morvane::platform::VirtualScreen;
using morvane::testing_support::fill_rows;

TEST(PrimMakeAttr, Table) {
  struct Case {
    int foreground;
    int background;
    int attr;
  };
  // The attribute is the background times 16 plus the foreground: 15 on 1 gives 16 + 15 = 31. A
  // background of 17 counts as 1, so 2 on 17 gives 18.
  const Case cases[] = {
      {7, 0, 7}, {15, 1, 31}, {2, 17, 18}, {0, 15, 240}, {16, 0, 16},  // foreground not masked
  };
  for (const auto& c : cases) {
    EXPECT_EQ(morvane::prim::MAKE_ATTR(c.foreground, c.background), c.attr)
        << c.foreground << "," << c.background;
  }
}

// Row 1 is filled with 'A', row 2 with 'B' and so on to 'Y' in row 25. After one line of scroll
// row 1 holds the old row 2, row 22 the old row 23 ('W'), and row 23 is blank in the new
// attribute.
TEST(PrimScrollUp, ScrollsTheWindowOneLineAndParksTheCursor) {
  VirtualScreen screen;
  fill_rows(screen, 0x1E);
  // Starts away from the window's corner, so that the move to row 1, column 1 can be seen.
  screen.set_cursor(20, 40);
  morvane::prim::SCROLL_UP(screen, 1, 1, 23, 80, morvane::prim::MAKE_ATTR(7, 0), 1);
  EXPECT_EQ(screen.row_text(1), std::string(80, 'B'));
  EXPECT_EQ(screen.row_text(22), std::string(80, 'W'));
  EXPECT_EQ(screen.row_text(23), std::string(80, ' '));
  EXPECT_EQ(screen.cell(23, 1).attr, 0x07);
  // The status rows below the window are untouched.
  EXPECT_EQ(screen.row_text(24), std::string(80, 'X'));
  EXPECT_EQ(screen.row_text(25), std::string(80, 'Y'));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// A count of zero clears the whole window instead of moving nothing. Both corners belong to the
// window, so rows 3 to 5 and columns 10 to 20 are blanked, edges included, and the cursor ends at
// its top left corner.
TEST(PrimScrollUp, ZeroLinesBlanksAnInnerWindowInTheAttribute) {
  VirtualScreen screen;
  fill_rows(screen, 0x1E);
  morvane::prim::SCROLL_UP(screen, 3, 10, 5, 20, 0x4F, 0);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inside = row >= 3 && row <= 5 && column >= 10 && column <= 20;
      const Cell expected =
          inside ? Cell{' ', 0x4F} : Cell{static_cast<std::uint8_t>('A' + row - 1), 0x1E};
      // Stops at the first wrong cell; going on could report up to 2000 of them.
      ASSERT_EQ(screen.cell(row, column), expected) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_column(), 10);
}

// The window is rows 2 to 5, so rows 2 and 3 take the old rows 4 and 5 ('D' and 'E') and the two
// rows below go blank. Rows 1 and 6 lie just outside and must keep their letters.
TEST(PrimScrollUp, TwoLinesInAnInnerWindow) {
  VirtualScreen screen;
  fill_rows(screen, 0x1E);
  morvane::prim::SCROLL_UP(screen, 2, 1, 5, 80, 0x07, 2);
  EXPECT_EQ(screen.row_text(1)[0], 'A');
  EXPECT_EQ(screen.row_text(2)[0], 'D');
  EXPECT_EQ(screen.row_text(3)[0], 'E');
  EXPECT_EQ(screen.row_text(4)[0], ' ');
  EXPECT_EQ(screen.row_text(5)[0], ' ');
  EXPECT_EQ(screen.row_text(6)[0], 'F');
}

TEST(PrimVideoType, AdapterAndColumns) {
  struct Case {
    Adapter adapter;
    int type;
  };
  const Case cases[] = {{Adapter::Monochrome, 0}, {Adapter::Colour, 1}, {Adapter::Ega, 2}};
  for (const auto& c : cases) {
    VirtualScreen screen(c.adapter);
    // Neither start value is a valid answer here, so a result that was never written fails in
    // every row, the monochrome 0 included.
    int adapter = -5;
    int columns = 0;
    morvane::prim::VIDEO_TYPE(screen, adapter, columns);
    EXPECT_EQ(adapter, c.type);
    EXPECT_EQ(columns, 80);
  }
}

TEST(PrimVideoType, ColumnsWritesTheLowByteOnly) {
  VirtualScreen screen;
  int adapter = 0;
  // 80 is 0x50, so 0x1234 has to become 0x1250: the high byte 0x12 is the caller's and stays.
  int columns = 0x1234;
  morvane::prim::VIDEO_TYPE(screen, adapter, columns);
  EXPECT_EQ(columns, 0x1200 + 80);
}

// The cells read are one inside the screen, the last one, and one never written, which has the
// attribute 0x07 of a fresh screen. The cursor is checked after all three reads, so none of them
// may leave it moved.
TEST(PrimScreenAttr, ReadsTheAttributeAndPutsTheCursorBack) {
  VirtualScreen screen;
  screen.put(5, 7, Cell{'Q', 0x3C});
  screen.put(25, 80, Cell{'Z', 0x9A});
  screen.set_cursor(12, 34);
  EXPECT_EQ(morvane::prim::SCREEN_ATTR(screen, 5, 7), 0x3C);
  EXPECT_EQ(morvane::prim::SCREEN_ATTR(screen, 25, 80), 0x9A);
  EXPECT_EQ(morvane::prim::SCREEN_ATTR(screen, 1, 1), 0x07);
  EXPECT_EQ(screen.cursor_row(), 12);
  EXPECT_EQ(screen.cursor_column(), 34);
}

TEST(PrimCursorPos, OneBasedPositionAndPage) {
  VirtualScreen screen;
  // None of the three start values is the expected answer, so the first call has to write each of
  // them. The second position, 23 and 80, comes back just as it was set, with no shift between the
  // two sides.
  int row = 0;
  int column = 0;
  int page = -1;
  morvane::prim::CURSOR_POS(screen, row, column, page);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(page, 0);
  screen.set_cursor(23, 80);
  morvane::prim::CURSOR_POS(screen, row, column, page);
  EXPECT_EQ(row, 23);
  EXPECT_EQ(column, 80);
}

TEST(PrimCursorPlace, PositionVisibilityAndShape) {
  VirtualScreen screen;
  // The arguments after the screen are row, column, visible flag, and first and last scan line of
  // the cursor. A flag of 0 hides the cursor, yet the position and shape are still set.
  morvane::prim::place_cursor(screen, 10, 20, 0, 7, 7);
  EXPECT_EQ(screen.cursor_row(), 10);
  EXPECT_EQ(screen.cursor_column(), 20);
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_start(), 7);
  EXPECT_EQ(screen.cursor_stop(), 7);

  morvane::prim::place_cursor(screen, 1, 1, 1, 13, 13);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_start(), 13);
  EXPECT_EQ(screen.cursor_stop(), 13);

  morvane::prim::place_cursor(screen, 2, 3, -1, 6, 7);  // any non-zero flag shows it
  EXPECT_TRUE(screen.cursor_visible());
}

TEST(PrimCursorPlace, KeepLeavesVisibilityAndShapeAlone) {
  VirtualScreen screen;
  morvane::prim::place_cursor(screen, 5, 5, 0, 3, 4);
  morvane::prim::place_cursor(screen, 23, 1);
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_start(), 3);
  EXPECT_EQ(screen.cursor_stop(), 4);
  morvane::prim::place_cursor(screen, 23, 1, 1);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_start(), 3);
}

}  // namespace
