// Carrier watch and screen clearing.
#include "morvane/toolkit/carrier.h"

#include <gtest/gtest.h>

#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/output.h"
#include "tests/support/session_fixture.h"

namespace {

using morvane::testing::exit_code_of;
using morvane::testing::FakeMachine;
using morvane::toolkit::Session;

struct CarrierTest : ::testing::Test {
  morvane::testing::FakeMachine machine;
  Session s{machine.pc};
  void SetUp() override {
    morvane::testing_support::fill_session(s, machine);
    morvane::testing_support::default_look_sent(s);
  }
};

TEST_F(CarrierTest, CarrierDroppedBetweenTwoLinesEndsTheRunWithTheConsoleNotice) {
  s.BBSNAME_S = "Kraven BBS";
  s.OUTTEXT_S = "first";
  morvane::toolkit::OUT_PUT(s);
  machine.line.set_carrier(false);
  s.OUTTEXT_S = "second";
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::OUT_PUT(s); }), 0);
  EXPECT_EQ(machine.line.sent(), "first\r\n");
  EXPECT_FALSE(machine.line.is_open());
  EXPECT_TRUE(machine.line.modem_control() & morvane::platform::modem::kControlDtr);
  EXPECT_EQ(machine.screen.row_text(2).substr(0, 43),
            " Carrier Lost...... Returning to Kraven BBS");
  EXPECT_EQ(machine.screen.cell(2, 2).attr, 0x0C);  // bright red
  EXPECT_FALSE(machine.dir.exists("MORVANE.ERR"));
}

TEST_F(CarrierTest, CarrierBackBeforeTheSecondReadEndsSilently) {
  machine.line.set_carrier(false);
  machine.line.carrier_returns_after_reads(2);
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::CARRIER_CHECK(s); }), 0);
  EXPECT_EQ(morvane::testing_support::screen_text(machine.screen).find("Carrier Lost"),
            std::string::npos);
  EXPECT_TRUE(machine.line.modem_control() & morvane::platform::modem::kControlDtr);
}

// Form feed, clear and home: today's terminals clear without moving the
// cursor, so the next text starts at row 1, column 1 only with the home.
TEST_F(CarrierTest, ClearScreenSendsFormFeedAndClearAndReSendsTheColours) {
  for (int row = 1; row <= 25; ++row) machine.screen.put(row, 5, {'#', 0x1F});
  s.FORECOLOR = morvane::toolkit::colour::kCyan;
  morvane::toolkit::CLEAR_SCREEN(s);
  EXPECT_EQ(machine.line.sent(), "\f\x1b[2J\x1b[H\x1b[0;1;36;40m");
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(machine.screen.cell(row, 5), (morvane::platform::Cell{' ', 7}));
  EXPECT_EQ(machine.screen.cell(24, 5).ch, '#');  // the status rows are not touched
  EXPECT_EQ(machine.screen.cursor_row(), 1);
  EXPECT_EQ(machine.screen.cursor_column(), 1);
}

TEST_F(CarrierTest, ClearScreenVariants) {
  {  // no graphics: the form feed alone
    morvane::testing::FakeMachine m;
    Session t{m.pc};
    morvane::testing_support::fill_session(t, m, {.graphics = false});
    morvane::toolkit::CLEAR_SCREEN(t);
    EXPECT_EQ(m.line.sent(), "\f");
  }
  {  // local caller: nothing on the line, no carrier test
    morvane::testing::FakeMachine m;
    Session t{m.pc};
    morvane::testing_support::fill_session(t, m, {.local = true});
    m.line.set_carrier(false);
    morvane::toolkit::CLEAR_SCREEN(t);
    EXPECT_TRUE(m.line.sent().empty());
  }
  {  // display off: only the caller's screen is cleared, no colours re-sent
    morvane::testing::FakeMachine m;
    Session t{m.pc};
    morvane::testing_support::fill_session(t, m, {.screen_on = false});
    t.WINBOTTOM = 25;
    m.screen.put(3, 3, {'x', 7});
    morvane::toolkit::CLEAR_SCREEN(t);
    EXPECT_EQ(m.line.sent(), "\f\x1b[2J\x1b[H");
    EXPECT_EQ(m.screen.cell(3, 3).ch, 'x');
    EXPECT_EQ(t.WINBOTTOM, 25);
  }
}

}  // namespace
