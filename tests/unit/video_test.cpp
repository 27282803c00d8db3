/*
 * Exercises an in-memory text screen of 25 rows and 80 columns, both counted from 1, by changing
 * it and reading the result back. Characters and attributes go in through put and scroll_up and
 * come out as cells, as one row's text or as the whole screen's text. Cursor, bell count and video
 * mode are state kept beside the cells. A generation number ties these together: a test takes it
 * before a change and compares it afterwards to learn whether anything visible moved. Nearly all
 * checks lean on the blank starting state, so each case builds a screen of its own.
 */
#include "morvane/platform/console/video.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_fill.h"

namespace {

using morvane::platform::Adapter;
using morvane::platform::Cell;
using morvane::platform::VirtualScreen;
using morvane::testing_support::fill_rows;

TEST(VirtualScreen, StartsBlankWithTheAdaptersUnderlineCursor) {
  struct Case {
    Adapter adapter;
    int mode;
    int start;
    int stop;
  };
  const Case cases[] = {
      {Adapter::Monochrome, 7, 11, 12},
      {Adapter::Colour, 3, 6, 7},
      {Adapter::Ega, 3, 6, 7},
  };
  for (const Case& c : cases) {
    const VirtualScreen screen(c.adapter);
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(screen.video_mode(), c.mode);
    EXPECT_EQ(screen.columns(), 80);
    EXPECT_EQ(screen.active_page(), 0);
    EXPECT_EQ(screen.cursor_start(), c.start);
    EXPECT_EQ(screen.cursor_stop(), c.stop);
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.bells(), 0);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // ASSERT leaves the whole test at the first wrong cell, which avoids up to 2000 failure
        // messages for one screen.
        ASSERT_EQ(screen.cell(row, column), (Cell{' ', 0x07}));
      }
    }
    // All 2000 cells hold spaces, yet the text is empty, because trailing blanks and trailing
    // empty rows are left out.
    EXPECT_EQ(screen.text(), "");
  }
}

TEST(VirtualScreen, CursorIsClampedToTheScreen) {
  struct Case {
    int row, column, want_row, want_column;
  };
  // Row and column are clamped separately: {-7, 40} keeps column 40 and only lifts the row to 1,
  // while {30000, -30000} lands on row 25, column 1.
  const Case cases[] = {
      {5, 10, 5, 10},   {0, 0, 1, 1}, {-7, 40, 1, 40},        {26, 81, 25, 80},
      {25, 80, 25, 80}, {1, 1, 1, 1}, {30000, -30000, 25, 1},
  };
  for (const Case& c : cases) {
    VirtualScreen screen;
    screen.set_cursor(c.row, c.column);
    EXPECT_EQ(screen.cursor_row(), c.want_row) << c.row << "," << c.column;
    EXPECT_EQ(screen.cursor_column(), c.want_column) << c.row << "," << c.column;
  }
}

TEST(VirtualScreen, CellsOffTheScreenReadBlankAndIgnorePuts) {
  VirtualScreen screen;
  const auto before = screen.generation();
  screen.put(0, 1, Cell{'X', 0x1F});
  screen.put(26, 1, Cell{'X', 0x1F});
  screen.put(1, 81, Cell{'X', 0x1F});
  // A put outside the screen must not count as a change either, or whoever watches the generation
  // would see one where no cell differs.
  EXPECT_EQ(screen.generation(), before);
  EXPECT_EQ(screen.cell(0, 0), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.cell(26, 80), (Cell{' ', 0x07}));
  // A row off the screen gives an empty string, not 80 spaces, so it can be told from a blank row
  // that exists.
  EXPECT_EQ(screen.row_text(0), "");
  EXPECT_EQ(screen.row_text(26), "");
}

TEST(VirtualScreen, RowTextAndTextShowTheCharacters) {
  VirtualScreen screen;
  screen.put(1, 1, Cell{'H', 0x07});
  screen.put(1, 2, Cell{'i', 0x1E});
  screen.put(3, 80, Cell{0xB0, 0x07});
  // row_text keeps the full width of 80, here 2 letters and 78 spaces, whereas text() cuts the row
  // to "Hi".
  EXPECT_EQ(screen.row_text(1), "Hi" + std::string(78, ' '));
  EXPECT_EQ(screen.row_text(3), std::string(79, ' ') + "\xB0");
  // The untouched row 2 remains as an empty line between the two newlines, and no newline follows
  // the last row used. The byte 0xB0 comes out as it was stored, and attributes leave no trace in
  // the text.
  EXPECT_EQ(screen.text(), "Hi\n\n" + std::string(79, ' ') + "\xB0");
}

TEST(VirtualScreen, ScrollUpMovesOnlyTheWindow) {
  struct Case {
    // The corners are inclusive, so top 2 and bottom 6 make a window five rows high.
    const char* name;
    int top, left, bottom, right, lines;
    // The letter each row of column 5 (inside) and column 1 (outside)
    // shows afterwards, rows 1-25; '.' for a fill blank.
    const char* column5;
    const char* column1;
  };
  // With rows 2-6 holding B to F, one line up gives C, D, E, F and a blank; two lines give D, E, F
  // and two blanks. A count of 0 clears the window, as does any count from its height of 5
  // upwards. Corners beyond the screen are pulled in to 1,1 and 25,80, but crossed corners are not
  // swapped: that call changes nothing.
  const Case cases[] = {
      {"one line", 2, 3, 6, 10, 1, "ACDEF.GHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"two lines", 2, 3, 6, 10, 2, "ADEF..GHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"zero blanks", 2, 3, 6, 10, 0, "A.....GHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"height blanks", 2, 3, 6, 10, 5, "A.....GHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"past height blanks", 2, 3, 6, 10, 99, "A.....GHIJKLMNOPQRSTUVWXY",
       "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"whole screen", 1, 1, 25, 80, 1, "BCDEFGHIJKLMNOPQRSTUVWXY.", "BCDEFGHIJKLMNOPQRSTUVWXY."},
      {"clamped corners", -5, 0, 99, 200, 1, "BCDEFGHIJKLMNOPQRSTUVWXY.",
       "BCDEFGHIJKLMNOPQRSTUVWXY."},
      {"one row window", 25, 1, 25, 80, 1, "ABCDEFGHIJKLMNOPQRSTUVWX.",
       "ABCDEFGHIJKLMNOPQRSTUVWX."},
      {"crossed rows", 6, 1, 2, 80, 1, "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"crossed columns", 1, 10, 25, 3, 1, "ABCDEFGHIJKLMNOPQRSTUVWXY",
       "ABCDEFGHIJKLMNOPQRSTUVWXY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualScreen screen;
    // Row 1 is filled with A, row 2 with B and so on to Y in row 25, so a letter found later tells
    // which row it came from. The scroll fills with 0x1E, which differs from 0x07 and shows that
    // new blanks take the colour passed in.
    fill_rows(screen, 0x07);
    // The cursor is moved off its starting place so that a scroll which sent it home would be
    // noticed.
    screen.set_cursor(12, 34);
    screen.scroll_up(c.top, c.left, c.bottom, c.right, 0x1E, c.lines);
    for (int row = 1; row <= 25; ++row) {
      for (const auto& [column, letters] : {std::pair{5, c.column5}, std::pair{1, c.column1}}) {
        const char want = letters[row - 1];
        const Cell got = screen.cell(row, column);
        if (want == '.') {
          EXPECT_EQ(got, (Cell{' ', 0x1E})) << "row " << row << " column " << column;
        } else {
          EXPECT_EQ(got, (Cell{static_cast<std::uint8_t>(want), 0x07}))
              << "row " << row << " column " << column;
        }
      }
    }
    EXPECT_EQ(screen.cursor_row(), 12);
    EXPECT_EQ(screen.cursor_column(), 34);
  }
}

TEST(VirtualScreen, ScrollUpKeepsTheColumnsBesideTheWindow) {
  VirtualScreen screen;
  fill_rows(screen, 0x07);
  // Columns 3 to 78 are 76 wide, leaving two untouched columns on either side. The four attribute
  // checks below sit right on those edges, where a boundary wrong by one would show.
  screen.scroll_up(1, 3, 25, 78, 0x70, 1);
  EXPECT_EQ(screen.row_text(1), "AA" + std::string(76, 'B') + "AA");
  EXPECT_EQ(screen.row_text(25), "YY" + std::string(76, ' ') + "YY");
  EXPECT_EQ(screen.cell(25, 2).attr, 0x07);
  EXPECT_EQ(screen.cell(25, 3).attr, 0x70);
  EXPECT_EQ(screen.cell(25, 78).attr, 0x70);
  EXPECT_EQ(screen.cell(25, 79).attr, 0x07);
}

TEST(VirtualScreen, EveryVisibleChangeBumpsTheGenerationAndNothingElseDoes) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*change)(VirtualScreen&);
    bool changes;
  };
  // The unchanged rows repeat what a new screen already has: spaces in 0x07, cursor at 1,1 and
  // shown, shape 6 to 7. What counts is the outcome, not the call: scrolling blanks with fill 0x07
  // leaves every cell equal, while fill 0x1F recolours row 25. A bell alters no cell but still
  // counts as a change.
  const Case cases[] = {
      {"cell",
       [](VirtualScreen& s) {
         s.put(2, 2, Cell{'x', 0x07});
       },
       true},
      {"attribute only",
       [](VirtualScreen& s) {
         s.put(1, 1, Cell{' ', 0x70});
       },
       true},
      {"same cell",
       [](VirtualScreen& s) {
         s.put(1, 1, Cell{' ', 0x07});
       },
       false},
      {"cursor", [](VirtualScreen& s) { s.set_cursor(3, 4); }, true},
      {"same cursor", [](VirtualScreen& s) { s.set_cursor(1, 1); }, false},
      {"clamped to same cursor", [](VirtualScreen& s) { s.set_cursor(0, -3); }, false},
      {"hide cursor", [](VirtualScreen& s) { s.set_cursor_visible(false); }, true},
      {"show shown cursor", [](VirtualScreen& s) { s.set_cursor_visible(true); }, false},
      {"shape", [](VirtualScreen& s) { s.set_cursor_shape(0, 7); }, true},
      {"same shape", [](VirtualScreen& s) { s.set_cursor_shape(6, 7); }, false},
      {"bell", [](VirtualScreen& s) { s.ring_bell(); }, true},
      {"scroll with fill", [](VirtualScreen& s) { s.scroll_up(1, 1, 25, 80, 0x1F, 1); }, true},
      {"scroll of blanks", [](VirtualScreen& s) { s.scroll_up(1, 1, 25, 80, 0x07, 1); }, false},
  };
  for (const Case& c : cases) {
    VirtualScreen screen;
    const auto before = screen.generation();
    c.change(screen);
    // Only a difference is asked for, so a change may raise the number by more than one.
    EXPECT_EQ(screen.generation() != before, c.changes) << c.name;
  }
}

TEST(VirtualScreen, BellsAreCounted) {
  VirtualScreen screen;
  screen.ring_bell();
  screen.ring_bell();
  screen.ring_bell();
  EXPECT_EQ(screen.bells(), 3);
  EXPECT_EQ(screen.text(), "");
}

TEST(VirtualScreen, CursorShapeAndVisibilityAreKept) {
  // The monochrome cursor starts as 11 to 12, so 0 to 13 cannot pass by being the default. Hiding
  // comes after the shape is set, which shows that a hidden cursor keeps its shape.
  VirtualScreen screen(Adapter::Monochrome);
  screen.set_cursor_shape(0, 13);
  screen.set_cursor_visible(false);
  EXPECT_EQ(screen.cursor_start(), 0);
  EXPECT_EQ(screen.cursor_stop(), 13);
  EXPECT_FALSE(screen.cursor_visible());
}

}  // namespace
