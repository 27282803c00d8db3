// The date check: a date to its day of the year, and the message for a
// malformed one.
#include "morvane/toolkit/date_check.h"

#include <gtest/gtest.h>

#include "morvane/testing/fake_machine.h"
#include "tests/support/session_fixture.h"

namespace {

using morvane::testing::FakeMachine;

TEST(DateDaynum, DayOfTheYearOrTheMessage) {
  struct Case {
    const char* date;
    int day;  // -1: malformed, the day number stays as it was
  };
  const Case cases[] = {
      {"04-01-1989", 91},  {"04-01-89", 91},   {"12-31-88", 366},
      {"03-01-1900", 61},  {"01-01-1989", 1},  {"02-29-1988", 60},
      {"12-31-2026", 365}, {"02-29-1989", -1},  // not a leap year
      {"13-01-1989", -1},  {"00-10-1989", -1}, {"04-31-1989", -1},
      {"04-00-89", -1},    {"4-1-1989", -1},   {"04-01-198", -1},
      {"0A-01-1989", -1},  {"04-01-19X9", -1}, {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    morvane::testing::FakeMachine machine;
    morvane::toolkit::Session s{machine.pc};
    morvane::testing_support::fill_session(s, machine);
    int day = -7;
    morvane::toolkit::DATE_DAYNUM(s, c.date, day);
    const bool said = machine.line.sent().find("MV25: Invalid DATE Format, Check Documentation") !=
                      std::string::npos;
    EXPECT_EQ(said, c.day == -1);
    EXPECT_EQ(day, c.day == -1 ? -7 : c.day);
  }
}

}  // namespace
