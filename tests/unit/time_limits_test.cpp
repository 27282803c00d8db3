// Time limits on the fake clock: the status row's time fields, the warning
// ladder, the inactivity bells and cut-off, midnight, the sysop's steps.
#include "morvane/toolkit/time_limits.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/clock.h"
#include "tests/support/console_rig.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing::exit_code_of;
using morvane::testing_support::ConsoleRig;
using morvane::testing_support::VtermScreen;
namespace scan = morvane::platform::scan;

constexpr double kTen = 36000;  // 10:00:00, when the rig's session starts

// The clock to a time of day (today, or tomorrow past midnight).
void clock_to(ConsoleRig& rig, int hour, int minute, int second = 0) {
  morvane::platform::LocalTime now = rig.machine.clock.now();
  std::int64_t from = ((now.hour * 60 + now.minute) * 60 + now.second) * 1000LL + now.millisecond;
  std::int64_t to = ((hour * 60 + minute) * 60 + second) * 1000LL;
  if (to < from) to += 86400000LL;
  rig.machine.clock.advance_ms(to - from);
}

// The caller typed just now.
void typed(ConsoleRig& rig) {
  // Seconds since midnight, with the seconds of the minute dropped. The callers stand on a whole
  // minute, so the idle time counts from exactly now.
  rig.s.LASTKEYSECS = rig.machine.clock.now().hour * 3600.0 + rig.machine.clock.now().minute * 60;
}

// TIME_CHECK as an input wait runs it; the exit code when it ended the run.
int check(ConsoleRig& rig) {
  return morvane::testing::exit_code_of([&] { morvane::toolkit::TIME_CHECK(rig.s); });
}

std::size_t bells_sent(const ConsoleRig& rig) {
  // Counts over everything sent since the rig was made, so a test with several checks sees a
  // running total.
  const std::string& sent = rig.machine.line.sent();
  return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), '\a'));
}

// The cases sit on both sides of the band edges: 360 seconds give no warning and 359 the first, 61
// still warn and 60 end the run. Levels 2 and 3 only leave a text pending, while 4 and 5 write to
// the caller at once.
TEST(TimeWarnings, ByTheSecondsLeftAtAMinuteChange) {
  struct Case {
    double left;  // at 10:01:00
    int level;
    const char* pending;  // the warning waiting for an empty input line
    const char* shown;    // the warning shown at once
    int exit_code;
  };
  const Case cases[] = {
      {360, 0, "", "", -1},
      {359, 2, "CAUTION: Auto Disconnect in (FIVE) minutes!", "", -1},
      {181, 2, "CAUTION: Auto Disconnect in (FIVE) minutes!", "", -1},
      {150, 3, "CAUTION: Auto Disconnect in (TWO) minutes!", "", -1},
      {110, 4, "", "CAUTION: Auto Disconnect in (ONE) minute!", -1},
      {61, 4, "", "CAUTION: Auto Disconnect in (ONE) minute!", -1},
      {60, 5, "", "Time Limit Exceeded.", 0},
      {0, 5, "", "Time Limit Exceeded.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    // A rig for each case, since WARNLEVEL and the bytes sent would otherwise carry over.
    ConsoleRig rig;
    rig.remote_caller();
    rig.start();
    // TIMELEFT counts from the session's start, and a minute has gone by at the check: 359 + 60 =
    // 419 here leaves 359 at 10:01:00.
    rig.s.TIMELEFT = c.left + 60;
    clock_to(rig, 10, 1);
    EXPECT_EQ(check(rig), c.exit_code);
    EXPECT_EQ(rig.s.WARNLEVEL, c.level);
    EXPECT_EQ(rig.s.WARNTEXT_S, c.pending);
    EXPECT_EQ(rig.s.WARNPENDING, *c.pending ? 1 : 0);
    VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
    caller.feed(rig.machine.line.sent());
    if (*c.shown) {
      EXPECT_NE(caller.text().find(c.shown), std::string::npos);
    } else {
      // A pending warning must not have reached the caller yet; it shows only in WARNTEXT_S.
      EXPECT_EQ(caller.text().find("CAUTION"), std::string::npos);
    }
    EXPECT_EQ(rig.s.ABORTED, c.exit_code == 0 ? 1 : 0);
  }
}

TEST(TimeWarnings, OneMinuteWarningInRedWithTheBracketedWordBlinking) {
  ConsoleRig rig;
  rig.remote_caller();
  rig.start();
  // 170 less the minute gone by leaves 110 seconds, inside the one-minute band.
  rig.s.TIMELEFT = 170;
  clock_to(rig, 10, 1);
  check(rig);
  VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
  caller.feed(rig.machine.line.sent());
  int row = 1;
  while (row < 25 && caller.row_text(row).find("CAUTION") == std::string::npos) ++row;
  // The search stops at row 25 when no row matches, so this fails before the colours of a wrong
  // row are looked at.
  ASSERT_LT(row, 25);
  // find() counts from 0 and terminal columns from 1.
  const int word = static_cast<int>(caller.row_text(row).find("ONE")) + 1;
  EXPECT_EQ(caller.fg(row, 1), 1);  // red
  EXPECT_TRUE(caller.bold(row, 1));
  EXPECT_FALSE(caller.blink(row, 1));
  EXPECT_TRUE(caller.blink(row, word));
  EXPECT_EQ(bells_sent(rig), 1u);
  // The local screen shows it the same way.
  EXPECT_NE(rig.machine.screen.text().find("CAUTION: Auto Disconnect in (ONE) minute!"),
            std::string::npos);
}

TEST(TimeWarnings, SysopUpGivesEveryWarningAgain) {
  ConsoleRig rig;
  rig.start();
  rig.s.TIMELEFT = 110 + 60;
  clock_to(rig, 10, 1);
  check(rig);
  ASSERT_EQ(rig.s.WARNLEVEL, 4);
  rig.key(scan::kUp);
  EXPECT_EQ(rig.s.WARNLEVEL, 1);
  // The key adds 300 seconds: 170 becomes 470. With a minute used, 410 are left, which the row
  // shows as whole minutes, 00:06.
  EXPECT_EQ(rig.s.TIMELEFT, 470);
  EXPECT_EQ(rig.at(24, 62, 5), "00:06") << "shown at once";
  clock_to(rig, 10, 3);  // 350 seconds left
  check(rig);
  EXPECT_EQ(rig.s.WARNLEVEL, 2);
  EXPECT_EQ(rig.s.WARNTEXT_S, "CAUTION: Auto Disconnect in (FIVE) minutes!");
}

// A step is 300 seconds, held between 300 and 86400. From 23:58 left, 86280 + 300 would be 86580
// and stops at 86400; from 360, a step down would give 60 and stops at 300.
TEST(SysopTimeSteps, UpAndDownStopAtADayAndAtFiveMinutes) {
  struct Case {
    double left;
    int key;
    double left_after;
  };
  const Case cases[] = {
      {23 * 3600 + 58 * 60, scan::kUp, 86400},
      {3600, scan::kUp, 3900},
      {360, scan::kDown, 300},
      {300, scan::kDown, 300},
      {3600, scan::kDown, 3300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    ConsoleRig rig;
    rig.start();
    rig.s.TIMELEFT = c.left;
    rig.key(c.key);
    // The time really left: the allowance less the time used, with the time spent in chat given
    // back.
    EXPECT_EQ(rig.s.TIMELEFT - rig.s.ELAPSED + rig.s.CHATSECS, c.left_after);
    // The key is used up by the time step and does not reach the door as input.
    EXPECT_TRUE(rig.s.KEY_S.empty());
  }
}

TEST(TimeDisplay, ThirtyHoursLeftShowAs24Hours) {
  ConsoleRig rig;
  // Minutes, set before start() so that the session begins with them.
  rig.board.drop.minutes_left = 30 * 60;
  rig.start();
  EXPECT_EQ(rig.at(24, 62, 5), "24:00");
  EXPECT_EQ(rig.at(24, 74, 5), "10:00");
}

// The two digits of each number as the decimal text ends, blanks made "0":
// the clock's hours and minutes, and what a time left beyond them gives.
TEST(TimeDisplay, TimeFormatKeepsTheLastTwoCharactersOfEachNumber) {
  struct Case {
    int hours, minutes;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "00:00"},   {5, 7, "05:07"},   {23, 59, "23:59"}, {99, 10, "99:10"},
      {100, 5, "00:05"}, {124, 0, "24:00"}, {-1, 30, "-1:30"}, {0, -12, "00:12"},
  };
  ConsoleRig rig;
  for (const Case& c : cases) {
    rig.s.HOURS = c.hours;
    rig.s.MINUTES = c.minutes;
    morvane::toolkit::TIME_FORMAT(rig.s);
    EXPECT_EQ(rig.s.TIMENOW_S, c.text) << c.hours << " " << c.minutes;
  }
}

TEST(TimeDisplay, OnceAMinuteAndHeldWhileAFileScrolls) {
  ConsoleRig rig;
  rig.start();
  EXPECT_EQ(rig.at(24, 62, 5), "01:00");
  rig.s.MINUTETICK = 0;  // as the first input wait leaves it
  clock_to(rig, 10, 0, 59);
  morvane::toolkit::TIME_UPDATE(rig.s);
  EXPECT_EQ(rig.at(24, 62, 5), "01:00");
  EXPECT_EQ(rig.s.MINUTETICK, 0);
  rig.s.TIMEHOLD = 1;
  clock_to(rig, 10, 2);
  morvane::toolkit::TIME_UPDATE(rig.s);
  EXPECT_EQ(rig.at(24, 74, 5), "10:00") << "held";
  rig.s.TIMEHOLD = 0;
  morvane::toolkit::TIME_UPDATE(rig.s);
  EXPECT_EQ(rig.at(24, 62, 5), "00:58");
  EXPECT_EQ(rig.at(24, 74, 5), "10:02");
  EXPECT_EQ(rig.s.MINUTETICK, 1);
}

TEST(TimeAcrossMidnight, SessionFrom2358WithTenMinutes) {
  ConsoleRig rig;
  rig.machine.clock.set(morvane::platform::LocalTime{2026, 12, 22, 23, 58, 0, 0});
  rig.board.drop.minutes_left = 10;
  rig.remote_caller();
  rig.start();
  clock_to(rig, 0, 0);
  typed(rig);
  EXPECT_EQ(check(rig), -1);
  EXPECT_EQ(rig.at(24, 62, 5), "00:08");
  EXPECT_EQ(rig.at(24, 74, 5), "00:00");
  clock_to(rig, 0, 6);  // 120 seconds left: the one-minute band is below 121
  typed(rig);
  EXPECT_EQ(check(rig), -1);
  EXPECT_EQ(rig.s.WARNLEVEL, 4);
  clock_to(rig, 0, 7);  // 60 seconds left, though the row still shows 00:01
  typed(rig);
  EXPECT_EQ(check(rig), 0);
  EXPECT_EQ(rig.s.REMAIN_S, "00:01");
  EXPECT_NE(rig.machine.line.sent().find("Time Limit Exceeded."), std::string::npos);
}

// No key is typed between the checks, so the idle time grows by 60 at each: 130, 190, 250, then
// 310, which is past the limit of 300.
TEST(Inactivity, BellsAt130190And250ThenTheCutOffAt310) {
  ConsoleRig rig;
  rig.remote_caller();
  rig.start();
  rig.s.LASTKEYSECS = kTen + 60 - 130;  // the last key 130 seconds before 10:01:00
  clock_to(rig, 10, 1);
  EXPECT_EQ(check(rig), -1);
  EXPECT_EQ(bells_sent(rig), 1u);
  clock_to(rig, 10, 2);
  EXPECT_EQ(check(rig), -1);
  clock_to(rig, 10, 3);
  EXPECT_EQ(check(rig), -1);
  EXPECT_EQ(bells_sent(rig), 3u);
  EXPECT_EQ(rig.s.IDLEWARN, 3);
  clock_to(rig, 10, 4);
  EXPECT_EQ(check(rig), 0);
  EXPECT_EQ(rig.s.ABORTED, 1);
  VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
  caller.feed(rig.machine.line.sent());
  EXPECT_NE(caller.text().find("Keyboard Time Expired!"), std::string::npos);
  EXPECT_NE(caller.text().find("Thank you for using KravMsgs !"), std::string::npos);
}

TEST(Inactivity, ExactlyThreeHundredSecondsGoesOnAndASkippedBandGivesNoBell) {
  struct Case {
    double idle;  // at the minute change
    // IDLEWARN before the check. Each band rings only if the counter shows that the bells before
    // it were given: at 190 it must be 1, so 0 gives no bell.
    int idle_warnings;
    std::size_t bells;
    int exit_code;
  };
  const Case cases[] = {
      {300, 2, 1, -1},  // the third bell, and no cut-off at 300 itself
      {300, 3, 0, -1},
      {250, 0, 0, -1},  // the first look comes late: the counter is 0, the band
                        // needs 2
      {190, 0, 0, -1},
      {119, 0, 0, -1},
      {301, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idle);
    ConsoleRig rig;
    rig.remote_caller();
    rig.start();
    // For an idle time of 300 this is 36060 - 300 = 35760, a last key at 09:56:00.
    rig.s.LASTKEYSECS = kTen + 60 - c.idle;
    rig.s.IDLEWARN = c.idle_warnings;
    clock_to(rig, 10, 1);
    EXPECT_EQ(check(rig), c.exit_code);
    // The cut-off rings one bell of its own, which the table leaves out.
    EXPECT_EQ(bells_sent(rig), c.bells + (c.exit_code == 0 ? 1 : 0));
  }
}

}  // namespace
