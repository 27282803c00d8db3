// The status rows as the sysop sees them on the local screen: row 24's
// fields and the program name's column, the pages of row 25, what the
// display switch and the window leave alone.
#include "morvane/toolkit/status.h"

#include <gtest/gtest.h>

#include "morvane/toolkit/output.h"
#include "tests/support/console_rig.h"

namespace {

using morvane::testing_support::ConsoleRig;
using morvane::testing_support::kStatusColour;

// The program name is centred in the room left before column 62. In the first row the 30 spare
// columns are halved, giving 20 + 15 = 35. In the second, "(38400) " and 25 letters end at column
// 35, so the start is 37; the 32 characters of name and version are cut to 25 and the version is
// lost.
TEST(StatusRow24, ProgramNameSitsBetweenTheCallerAndTheTimeOrIsCut) {
  struct Case {
    const char* full_name;
    const char* connect;
    const char* program;  // PROGNAME_S; the version "1.0" follows it
    int column;
    const char* shown;
  };
  const Case cases[] = {
      // (Local) John Doe fills columns 3 to 18: start 20, room 42, 12 characters at 35.
      {"JOHN DOE", "Local", "KravMsgs", 35, "KravMsgs 1.0"},
      // 25 characters of name with a five-character speed leave 25 columns.
      {"ABCDEFGHIJ KLMNOPQRSTUVWX", "38400", "A Door With A Long Long Name", 37,
       "A Door With A Long Long N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full_name);
    ConsoleRig rig;
    rig.board.drop.full_name = c.full_name;
    rig.board.drop.connect = c.connect;
    // Set before start(), which draws the row.
    rig.s.PROGNAME_S = c.program;
    rig.start();
    const std::string shown = c.shown;
    EXPECT_EQ(rig.at(24, c.column, shown.size()), shown);
    // The blank in front catches a name placed too far left, which the text comparison alone could
    // miss.
    EXPECT_EQ(rig.at(24, c.column - 1, 1), " ");
    EXPECT_EQ(rig.attr(24, c.column), kStatusColour);
  }
}

TEST(StatusRow24, NodeCallerTimesAndFlagAfterStartUp) {
  ConsoleRig rig;
  rig.board.drop.full_name = "JOHN DOE";
  // A flag other than blank makes column 73 blink; the network rig below leaves it blank for
  // contrast.
  rig.board.drop.sysop_flag = "N";
  rig.start();
  //              1234567890123456789012345678901234567890123456789012345678901234567890123456789
  EXPECT_EQ(rig.row(24),
            "1 (Local) John Doe                KravMsgs 1.0               01:00 10:00N10:00");
  EXPECT_EQ(rig.attr(24, 1), kStatusColour);  // a single-node board
  // 0xF0 is the blink bit 0x80 on top of 0x70, black on light grey.
  EXPECT_EQ(rig.attr(24, 73), 0xF0);          // the sysop flag blinks
  EXPECT_EQ(rig.attr(24, 79), kStatusColour);
  EXPECT_EQ(rig.machine.screen.cell(24, 80).attr, 0x07) << "column 80 is never written";
  EXPECT_EQ(rig.s.ROW24SHOWN, 1);
  // The cursor is back where the caller's text goes.
  EXPECT_EQ(rig.machine.screen.cursor_row(), 1);
  EXPECT_EQ(rig.machine.screen.cursor_column(), 1);

  ConsoleRig network;
  network.board.data.item(90) = "-1";
  // Two digits fill columns 1 and 2, so the caller's name can still begin at column 3.
  network.board.drop.node = 12;
  network.start();
  EXPECT_EQ(network.at(24, 1, 2), "12");
  EXPECT_EQ(network.attr(24, 1), 0x4E);  // bright yellow on red: one of several nodes
  EXPECT_EQ(network.attr(24, 73), kStatusColour) << "a blank sysop flag does not blink";
}

TEST(StatusPage, StandardPageFlagGroupFollowsTheStatistics) {
  ConsoleRig rig;
  rig.board.drop.page_bell = "-1";
  rig.start();
  const std::string statistics = "(12-22-90)   # On=42  Sec(0)=10  Up=3  Dn=7";
  EXPECT_EQ(rig.at(25, 3, statistics.size()), statistics);
  // The statistics are 43 characters long and start at column 3, so they end at 45; after one
  // blank the flags begin at 43 + 4 = 47.
  EXPECT_EQ(rig.s.FLAGCOL, static_cast<int>(statistics.size()) + 4);
  EXPECT_EQ(rig.at(25, rig.s.FLAGCOL, 10), "(B)   (GR)");
  EXPECT_EQ(rig.at(25, 68, 11), "(Home)=Help");

  ConsoleRig fewer;
  // 5 in place of 42 shortens the statistics by one character.
  fewer.board.users[1].times_on = 5;
  fewer.start();
  EXPECT_EQ(fewer.s.FLAGCOL, rig.s.FLAGCOL - 1) << "one digit less moves the flags left";
}

TEST(StatusPage, EveryPageOfRow25) {
  struct Case {
    int page;
    int row;
    int column;
    const char* text;
  };
  // Pages 3 and 4 also use row 24, so the row is part of each case. The stars on page 4 stand in
  // for the password.
  const Case cases[] = {
      {1, 25, 2, "(F4)=Page (F5)=Shell (F7)=Alarm (F8)=PCB (F9)=Disp. (F10)=Chat (Esc)=Chat OFF"},
      {3, 24, 15, "(M123456789012345678901234567890123456789)"},
      {3, 25, 3, "MBase Areas: X"},
      {4, 24, 3, "217-555-0100 /217-555-0101  E/D: 00-00-00 P/W: ************"},
      {4, 25, 3, "C1: Likes the sysop"},
      {4, 25, 39, "C2: "},
      {5, 25, 2, "Morvane 3.6"},
      {5, 25, 17, "04/01/89"},
      {6, 25, 5, "Insufficient memory (25000 bytes) available for DOS exit !"},
      {9, 25, 5, "Memory Left:  655360 bytes"},
      {9, 25, 45, "String Space Left:  48000 bytes"},
      {10, 25, 27, "Caller is not using an alias"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new rig for each page, so that nothing a previous page drew can satisfy the next
    // comparison.
    ConsoleRig rig;
    rig.board.users[1].comment1 = "Likes the sysop";
    rig.start();
    // Page 6 prints this figure, so it is set after start-up and before the page is drawn.
    rig.s.FREEMEM = 25000;
    rig.s.STATUSPAGE = c.page;
    morvane::toolkit::STATUS_PAGE(rig.s);
    const std::string text = c.text;
    EXPECT_EQ(rig.at(c.row, c.column, text.size()), text);
    EXPECT_EQ(rig.attr(c.row, c.column), kStatusColour);
    // Must be released after drawing: while it is set STATUS_PAGE draws nothing, and one page
    // would freeze the row.
    EXPECT_EQ(rig.s.STATUSBUSY, 0);
  }
}

TEST(StatusPage, PasswordIsNeverShownAndPage4WritesRow24) {
  ConsoleRig rig;
  rig.board.users[1].password = "HUNTER2";
  rig.start();
  rig.s.STATUSPAGE = morvane::toolkit::status_page::kCallerRecord;
  morvane::toolkit::STATUS_PAGE(rig.s);
  // Searches the whole screen, so a password that leaked onto another row would be found too.
  EXPECT_EQ(rig.machine.screen.text().find("HUNTER2"), std::string::npos);
  EXPECT_EQ(rig.row(24).find("John Smith"), std::string::npos) << "page 4 writes over row 24";
}

TEST(StatusPage, NothingIsDrawnWithTheDisplayOffOrWhileBusy) {
  ConsoleRig rig;
  rig.board.drop.display = " 0";
  rig.start();
  EXPECT_EQ(rig.row(24), "") << "start-up draws no status rows with the display off";
  rig.s.STATUSPAGE = morvane::toolkit::status_page::kCredit;
  morvane::toolkit::STATUS_PAGE(rig.s);
  EXPECT_EQ(rig.row(25), "");
  // The chosen page is kept although nothing was drawn.
  EXPECT_EQ(rig.s.STATUSPAGE, 5);

  ConsoleRig busy;
  busy.start();
  const std::string before = busy.row(25);
  // Set after start(), so row 25 already holds a page that the refused call could overwrite.
  busy.s.STATUSBUSY = 1;  // for good after F8
  busy.s.STATUSPAGE = morvane::toolkit::status_page::kCredit;
  morvane::toolkit::STATUS_PAGE(busy.s);
  EXPECT_EQ(busy.row(25), before);
}

TEST(StatusRows, RunningTextNeverTouchesThem) {
  ConsoleRig rig;
  rig.start();
  const std::string row24 = rig.row(24);
  const std::string row25 = rig.row(25);
  rig.s.ROWPOS = 23;
  rig.s.COLPOS = 1;
  // 100 characters do not fit in 80 columns, so text begun on row 23 has to wrap, and the wrap
  // must scroll the window instead of running into row 24.
  rig.s.OUTTEXT_S = std::string(100, 'x');
  morvane::toolkit::OUT_PUT(rig.s);
  // 30 lines are more than the window's 23 rows, so scrolling goes on long enough to push out
  // everything that was there.
  for (int n = 0; n < 30; ++n) {
    rig.s.OUTTEXT_S = "line " + std::to_string(n);
    morvane::toolkit::OUT_PUT(rig.s);
  }
  EXPECT_EQ(rig.row(24), row24);
  EXPECT_EQ(rig.row(25), row25);
  EXPECT_EQ(rig.row(23), "") << "the cursor waits on the window's last row";
  EXPECT_EQ(rig.row(22), "line 29");
  EXPECT_EQ(rig.row(21), "line 28");
}

}  // namespace
