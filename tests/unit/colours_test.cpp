// Colour and cursor-position sequences.
#include "morvane/toolkit/colours.h"

#include <gtest/gtest.h>

#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/output.h"
#include "tests/support/session_fixture.h"

namespace {

using morvane::testing::FakeMachine;
using morvane::toolkit::Session;
namespace colour = morvane::toolkit::colour;

// One row sets the session fields that go into COLOR_SEQ and lists what must come out: the
// caller's string, the console's string and the colours left in the session. LOCALFORE has a part
// only in the rows with a nonzero DISPMODE.
struct ColourCase {
  const char* name;
  int fore, back, bold, blink, graphics, dispmode, localfore;
  const char* caller;   // COLORSEQ_S without the ESC
  const char* console;  // LOCALSEQ_S without the ESC
  int fore_after, back_after;
};

TEST(ColorSeq, Table) {
  const ColourCase cases[] = {
      {"the example", 3, 0, 1, 1, 1, 0, 0, "[0;1;5;33;40m", "[0;1;5;33;40m", 3, 0},
      {"same colours drop the back", 4, 4, 1, 0, 1, 0, 0, "[0;1;34;40m", "[0;1;34;40m", 4, 0},
      {"black is never bright", 0, 7, 1, 0, 1, 0, 0, "[0;30;47m", "[0;30;47m", 0, 7},
      {"no graphics, no caller text", 2, 0, 1, 0, 0, 0, 0, "", "[0;1;32;40m", 2, 0},
      {"monochrome display", 2, 1, 1, 0, 1, -1, 6, "[0;1;37;40m", "[0;1;36;40m", 7, 0},
      {"fixed local colour", 5, 2, 0, 0, 1, 1, 6, "[0;35;42m", "[0;36;40m", 5, 2},
      {"first digit only", 12, 0, 0, 0, 1, 0, 0, "[0;31;40m", "[0;31;40m", 12, 0},
  };
  for (const auto& c : cases) {
    morvane::testing::FakeMachine machine;
    Session s{machine.pc};
    morvane::testing_support::fill_session(s, machine);
    s.FORECOLOR = c.fore, s.BACKCOLOR = c.back, s.BOLD = c.bold, s.BLINK = c.blink;
    s.GRAPHICS = c.graphics, s.DISPMODE = c.dispmode, s.LOCALFORE = c.localfore;
    s.LASTFORE = -1;
    morvane::toolkit::COLOR_SEQ(s);
    std::string caller = *c.caller ? "\x1b" + std::string(c.caller) : "";
    EXPECT_EQ(s.COLORSEQ_S, caller) << c.name;
    EXPECT_EQ(s.LOCALSEQ_S, "\x1b" + std::string(c.console)) << c.name;
    EXPECT_EQ(s.FORECOLOR, c.fore_after) << c.name;
    EXPECT_EQ(s.BACKCOLOR, c.back_after) << c.name;
    EXPECT_EQ(s.LASTFORE, c.fore_after) << c.name;
  }
}

TEST(ColorSeq, UnchangedLookBuildsNothingAndForcedStaleRebuilds) {
  morvane::testing::FakeMachine machine;
  Session s{machine.pc};
  morvane::testing_support::fill_session(s, machine);
  morvane::toolkit::COLOR_SEQ(s);
  s.COLORSEQ_S.clear();
  morvane::toolkit::COLOR_SEQ(s);
  EXPECT_TRUE(s.COLORSEQ_S.empty());
  s.LASTFORE = -1;
  morvane::toolkit::COLOR_SEQ(s);
  EXPECT_EQ(s.COLORSEQ_S, "\x1b[0;1;33;40m");
}

TEST(ColorSeq, MonochromeRequestIsRebuiltEveryTime) {
  morvane::testing::FakeMachine machine;
  Session s{machine.pc};
  morvane::testing_support::fill_session(s, machine);
  s.DISPMODE = -1;
  for (int i = 0; i < 2; ++i) {
    s.FORECOLOR = colour::kGreen, s.BACKCOLOR = colour::kRed;
    s.COLORSEQ_S.clear();
    morvane::toolkit::COLOR_SEQ(s);
    EXPECT_EQ(s.COLORSEQ_S, "\x1b[0;1;37;40m") << i;
  }
}

TEST(CursorSeq, ValidRequestIsAppliedOnce) {
  morvane::testing::FakeMachine machine;
  Session s{machine.pc};
  morvane::testing_support::fill_session(s, machine);
  s.ROWPOS = 23, s.COLPOS = 1, s.TABCOL = 5;
  s.COLORSEQ_S = "C", s.LOCALSEQ_S = "L";
  morvane::toolkit::CURSOR_SEQ(s);
  EXPECT_EQ(s.COLORSEQ_S, "\x1b[23;1HC");
  EXPECT_EQ(s.LOCALSEQ_S, "\x1b[23;1HL");
  EXPECT_EQ(s.ROWPOS, -23);
  EXPECT_EQ(s.COLPOS, -1);
  EXPECT_EQ(s.TABCOL, 0);
  EXPECT_EQ(machine.screen.cursor_row(), 23);
  EXPECT_EQ(s.CURROW, 23);
  s.COLORSEQ_S.clear();
  morvane::toolkit::CURSOR_SEQ(s);
  EXPECT_TRUE(s.COLORSEQ_S.empty());
}

TEST(CursorSeq, OutOfRangeRequestsAreIgnoredAndStaySet) {
  const int requests[][2] = {{24, 1}, {1, 80}, {0, 5}, {5, 0}};
  for (const auto& r : requests) {
    morvane::testing::FakeMachine machine;
    Session s{machine.pc};
    morvane::testing_support::fill_session(s, machine);
    s.ROWPOS = r[0], s.COLPOS = r[1];
    morvane::toolkit::CURSOR_SEQ(s);
    EXPECT_TRUE(s.COLORSEQ_S.empty());
    EXPECT_EQ(s.ROWPOS, r[0]);
    EXPECT_EQ(s.COLPOS, r[1]);
    EXPECT_EQ(machine.screen.cursor_row(), 1);
  }
}

TEST(CursorSeq, PositionReachesACallerWithoutGraphics) {
  morvane::testing::FakeMachine machine;
  Session s{machine.pc};
  morvane::testing_support::fill_session(s, machine, {.graphics = false});
  s.ROWPOS = 5, s.COLPOS = 10;
  s.OUTTEXT_S = "here";
  morvane::toolkit::OUT_PUT(s);
  EXPECT_EQ(machine.line.sent(), "\x1b[5;10Hhere\r\n");
  EXPECT_EQ(machine.screen.row_text(5).substr(9, 4), "here");
}

}  // namespace
