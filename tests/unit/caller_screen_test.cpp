// The testing kit's caller screen: the bytes a caller received drawn as the
// caller's terminal shows them. Checked against libvterm, an independent
// terminal emulator, on the busy door's whole stream; the two things a
// caller's terminal does beyond the console (form feed, ANSI music); and
// bytes cut at every place drawing the same screen.
#include "morvane/testing/caller_screen.h"

#include <gtest/gtest.h>

#include "door/kravmsgs.h"
#include "morvane/platform/cp437.h"
#include "tests/support/door_run.h"
#include "tests/support/test_board.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing::CallerScreen;
using morvane::testing::CellLook;
using morvane::testing_support::VtermScreen;

// Every cell, as text and look, with the tunes and bells: what a person sees.
std::string picture(const CallerScreen& screen) {
  std::string all;
  for (int row = 1; row <= 25; ++row) {
    all += screen.row(row) + "|";
    for (int column = 1; column <= 80; ++column) {
      const CellLook look = screen.look(row, column);
      all += std::to_string(look.fore) + std::to_string(look.back) + (look.bold ? "b" : "") +
             (look.blink ? "k" : "");
    }
    all += "\n";
  }
  for (const std::string& tune : screen.tunes()) all += "tune " + tune + "\n";
  return all + "bells " + std::to_string(screen.bells());
}

TEST(CallerScreen, ShowsTheBusyDoorAsATerminalEmulatorDoes) {
  morvane::testing_support::StartupRig rig;
  rig.board.remote_caller();
  rig.board.drop.first_name = "J\x8ERGEN";  // code page 437: a capital A with two dots
  ASSERT_EQ(rig.run(morvane::door::kravmsgs_main), 0);
  const CallerScreen ours(rig.caller_bytes());
  VtermScreen theirs(25, 80, VtermScreen::Encoding::Cp437);
  theirs.feed(rig.caller_bytes());

  // libvterm is an xterm: its form feed is a line feed and its "[2J" leaves
  // the cursor where it is, so its rows are those of a BBS caller's
  // terminal moved down by the rows the clearing left above them.
  const int banner = ours.row_of(morvane::door::kBanner);
  ASSERT_EQ(banner, 3) << ours.text();
  const int below = morvane::testing_support::row_of(theirs, morvane::door::kBanner) - banner;
  ASSERT_GE(below, 0) << theirs.text();
  for (int row = 1; row + below <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row) + ": " + theirs.row_text(row + below));
    EXPECT_EQ(morvane::platform::cp437_to_utf8(ours.row(row)), theirs.row_text(row + below));
    for (int column = 1; column <= 80; ++column) {
      if (ours.cell(row, column).ch == ' ') continue;  // a blank's colour shows nothing
      const CellLook look = ours.look(row, column);
      EXPECT_EQ(look.fore, theirs.fg(row + below, column)) << "column " << column;
      EXPECT_EQ(look.bold, theirs.bold(row + below, column)) << "column " << column;
      EXPECT_EQ(look.blink, theirs.blink(row + below, column)) << "column " << column;
    }
  }
  EXPECT_EQ(ours.cursor_row() + below, theirs.cursor_row());
  EXPECT_EQ(ours.cursor_column(), theirs.cursor_col());
}

TEST(CallerScreen, FormFeedClearsAndMusicIsPlayedNotShown) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;  // the screen's rows, joined by '\n'
    std::vector<std::string> tunes;
  };
  const Case cases[] = {
      {"a form feed clears the screen and homes the cursor", "old line\r\nmore\fnew", "new", {}},
      {"a form feed in the current background", "\x1b[0;44m\f", "", {}},
      {"a tune between two texts",
       "a\x1b[MBT160 L8 C E G\x0e"
       "b",
       "ab",
       {"MBT160 L8 C E G"}},
      {"two tunes", "\x1b[MBC\x0e\x1b[MBD\x0e", "", {"MBC", "MBD"}},
      {"a colour sequence is no tune", "\x1b[0;1;31mred", "red", {}},
      {"the reset after a tune", "\x1b[MBC\x0e\x1b[mx", "x", {"MBC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CallerScreen screen(c.bytes);
    EXPECT_EQ(screen.text(), c.text);
    EXPECT_EQ(screen.tunes(), c.tunes);
  }
  const CallerScreen blue("\x1b[0;44m\f");
  EXPECT_EQ(blue.look(12, 40).back, 4) << "cleared in the background of the moment";
  EXPECT_EQ(blue.cursor_row(), 1);
  const CallerScreen red("\x1b[0;1;31mred");
  EXPECT_EQ(red.look(1, 1), (CellLook{.fore = 1, .bold = true}));
}

TEST(CallerScreen, BytesCutAnywhereDrawTheSameScreen) {
  const std::string stream =
      "\f\x1b[2J\x1b[0;1;36;40mHello\r\n\x1b[MBT120 O4 C\x0e\x1b[m\x07\x1b[5;10Hthere\x1b[0;5;33m!"
      "\x1b\x1b[0mend\r\n";
  const std::string whole = picture(CallerScreen(stream));
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    CallerScreen pieces;
    pieces.feed(stream.substr(0, cut));
    pieces.feed(stream.substr(cut));
    EXPECT_EQ(picture(pieces), whole) << "cut at byte " << cut;
  }
}

}  // namespace
