// The date formatter: every layout, the weekday over 1901-2099 against the
// standard library's calendar, and the two-digit year rule.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "morvane/prim/date.h"

namespace {

using morvane::Bytes;

// FORMAT_DATE returns a status and also changes two of its arguments, so all three results are
// kept for checking.
struct Formatted {
  int result;
  Bytes out;
  Bytes format;
};

// A number in decimal, zero-padded to `width` digits.
Bytes zero_padded(long value, std::size_t width) {
  // A number wider than the field is kept whole: 5 in width 3 gives "005", but 1989 in width 2
  // stays "1989". The comparison comes before the subtraction because both sizes are unsigned and
  // the difference would wrap round.
  const Bytes digits = std::to_string(value);
  return Bytes(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

// The length of out is the field width and its content shows what is left untouched, so each test
// picks both. The letter is copied because FORMAT_DATE may change it in place.
Formatted format_date(const Bytes& date, const Bytes& letter, Bytes out) {
  Bytes format = letter;
  const int result = morvane::prim::FORMAT_DATE(date, out, format);
  return {result, out, format};
}

TEST(PrimFormatDate, EveryLetterFor1April1989) {
  struct Case {
    Bytes letter;
    Bytes out;
    Bytes result;
  };
  // The day number is 31 + 28 + 31 + 1 = 91, and "j" puts the two-digit year before it. The wider
  // fields show the alignment: "w" starts at the left and keeps the rest of out, while "n", "u"
  // and "s" end at the right and keep what stands before them. "d" is the exception that fills the
  // whole field, with zeros, so "zzzzz" becomes "00091".
  const Case cases[] = {
      {"w", Bytes(9, ' '), "Saturday "},
      {"m", Bytes(9, ' '), "April    "},
      {"d", "   ", "091"},
      {"d", "zzzzz", "00091"},
      {"j", "     ", "89091"},
      {"n", Bytes(11, ' '), "01 Apr 1989"},
      {"n", Bytes(13, ' '), "  01 Apr 1989"},
      {"u", Bytes(8, ' '), "04/01/89"},
      {"e", Bytes(8, ' '), "01/04/89"},
      {"o", Bytes(8, ' '), "89/04/01"},
      {"s", Bytes(8, ' '), "19890401"},
      {"u", "XXXXXXXXXX", "XX04/01/89"},
      {"w", Bytes(12, '.'), "Saturday ..."},
      {"s", Bytes(10, '-'), "--19890401"},
  };
  // The four-digit and the two-digit year must give the same text for every layout.
  for (const auto& date : {Bytes("04-01-1989"), Bytes("04-01-89")}) {
    for (const auto& c : cases) {
      const Formatted f = format_date(date, c.letter, c.out);
      EXPECT_EQ(f.result, 0) << date << " " << c.letter;
      EXPECT_EQ(f.out, c.result) << date << " " << c.letter;
    }
  }
}

TEST(PrimFormatDate, CapitalLetterIsLoweredInPlace) {
  // Only the first character chooses the layout and only that one is lowered; the rest of the word
  // is ignored and left as it was.
  const Formatted f = format_date("04-01-1989", "WEEKDAY", Bytes(9, ' '));
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.out, "Saturday ");
  EXPECT_EQ(f.format, "wEEKDAY");
  EXPECT_EQ(format_date("01-01-1989", "w", Bytes(9, ' ')).out, "Sunday   ");
  EXPECT_EQ(format_date("04-01-1989", "S", Bytes(8, ' ')).out, "19890401");
}

TEST(PrimFormatDate, CasesFromTheBoard) {
  struct Case {
    Bytes date;
    Bytes letter;
    Bytes out;
    Bytes result;
  };
  // The leap years show in the day numbers: 1 March is 31 + 29 + 1 = 61 in 2000 but 31 + 28 + 1 =
  // 60 in 2001. 4 July 2005 is 181 days of full months plus 4, so 185, and "j" gives 05185.
  const Case cases[] = {
      {"12-31-88", "d", "   ", "366"},  // 1988 is a leap year
      {"03-01-00", "d", "   ", "061"},  // 2000 is a leap year
      {"03-01-01", "d", "   ", "060"},
      {"02-29-00", "d", "   ", "060"},
      {"12-31-00", "d", "   ", "366"},
      {"01-05-2001", "u", Bytes(8, ' '), "01/05/01"},
      {"12-22-26", "w", Bytes(9, ' '), "Tuesday  "},  // today on the fake clock
      {"12-22-2026", "w", Bytes(9, ' '), "Tuesday  "},
      {"12-22-2026", "j", Bytes(5, ' '), "26356"},
      {"07-04-2005", "j", Bytes(5, ' '), "05185"},
      {"07-04-2005", "n", Bytes(11, ' '), "04 Jul 2005"},
      {"09-09-09", "e", Bytes(8, ' '), "09/09/09"},
  };
  for (const auto& c : cases) {
    const Formatted f = format_date(c.date, c.letter, c.out);
    EXPECT_EQ(f.result, 0) << c.date << " " << c.letter;
    EXPECT_EQ(f.out, c.result) << c.date << " " << c.letter;
  }
}

TEST(PrimFormatDate, TwoDigitYearBelow80IsThisCentury) {
  // The border lies between 79 and 80: 79 becomes 2079, and 80 becomes 1980. Year 00 is 2000, so
  // 29 February exists in it.
  const std::pair<Bytes, Bytes> cases[] = {
      {"01-05-26", "05 Jan 2026"}, {"12-31-79", "31 Dec 2079"}, {"01-01-80", "01 Jan 1980"},
      {"06-15-99", "15 Jun 1999"}, {"02-29-00", "29 Feb 2000"}, {"01-01-01", "01 Jan 2001"},
  };
  for (const auto& [date, text] : cases) {
    EXPECT_EQ(format_date(date, "n", Bytes(11, ' ')).out, text) << date;
  }
  EXPECT_EQ(format_date("12-31-79", "s", Bytes(8, ' ')).out, "20791231");
  EXPECT_EQ(format_date("01-01-80", "s", Bytes(8, ' ')).out, "19800101");
}

TEST(PrimFormatDate, UnknownOrEmptyLetterWritesNothing) {
  // The empty string is among them: with no letter to read, the result is -1 as for an unknown
  // one.
  for (const Bytes letter : {"x", "X", "", " ", "1"}) {
    const Formatted f = format_date("04-01-1989", letter, "unchanged");
    EXPECT_EQ(f.result, -1) << "'" << letter << "'";
    EXPECT_EQ(f.out, "unchanged");
  }
  // The letter is lowered before it is looked up, so a caller sees "x" even though the call
  // failed.
  EXPECT_EQ(format_date("04-01-1989", "X", "").format, "x");
}

// The weekday and day of the year of every year 1901-2099, four-digit and
// two-digit, for a spread of days, against the standard library's calendar.
TEST(PrimFormatDate, WeekdayAndDayOfYearAreTrueFrom1901To2099) {
  using namespace std::chrono;
  // The names are padded to nine characters, the length of "Wednesday", to match the field. They
  // start with Sunday because c_encoding counts from Sunday as 0.
  static const char* const kNames[] = {"Sunday   ", "Monday   ", "Tuesday  ", "Wednesday",
                                       "Thursday ", "Friday   ", "Saturday "};
  // A two-digit year can stand only for 1980 to 2079. Outside that span the short form means
  // another year: "01" is 2001, never 1901, so only the long form is checked there.
  const int checked_years_two_digits_from = 1980;
  // The range stops short of 1900 and 2100, which divide by four but are not leap years; within it
  // every fourth year is one.
  for (int y = 1901; y <= 2099; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const unsigned last_day =
          static_cast<unsigned>(year_month_day_last{year{y} / month{m} / last}.day());
      // The last day brings in 29 February in leap years. In other years February's last day is 28
      // again, which only repeats a check.
      for (unsigned d : {1u, 2u, 13u, 28u, last_day}) {
        const year_month_day ymd{year{y}, month{m}, day{d}};
        const unsigned weekday_number = weekday{sys_days{ymd}}.c_encoding();
        // The difference from 1 January is 0 on that day itself, so 1 is added to count from 1.
        const int day_of_year =
            static_cast<int>((sys_days{ymd} - sys_days{year{y} / January / 1}).count()) + 1;
        const Bytes month_and_day = zero_padded(m, 2) + "-" + zero_padded(d, 2) + "-";
        const Bytes dates[2] = {month_and_day + zero_padded(y, 4),
                                month_and_day + zero_padded(y % 100, 2)};
        const Bytes doy = zero_padded(day_of_year, 3);
        const int count = y >= checked_years_two_digits_from && y <= 2079 ? 2 : 1;
        for (int i = 0; i < count; ++i) {
          // ASSERT ends the test at the first wrong date; an error in the calendar rule would
          // otherwise report thousands of them.
          ASSERT_EQ(format_date(dates[i], "w", Bytes(9, ' ')).out, kNames[weekday_number])
              << dates[i];
          ASSERT_EQ(format_date(dates[i], "d", "   ").out, doy) << dates[i];
        }
      }
    }
  }
}

TEST(PrimFormatDate, MonthOutsideTheTablesIsHarmless) {
  struct Case {
    Bytes date;
    Bytes letter;
    Bytes out;
    Bytes result;
  };
  // Month 13 or 00 has no name, so its place is filled with blanks, and it has no days before it,
  // so "d" gives the day alone. In the last row only the final two digits of 110 are printed, and
  // the year is 1900 + 110 because 110 is not below 80.
  const Case cases[] = {
      {"13-05-26", "m", "#########", "         "},  // no name
      {"00-05-26", "m", "#########", "         "},
      {"13-05-26", "d", "   ", "005"},               // no days before the month
      {"13-05-26", "u", Bytes(8, ' '), "13/05/26"},  // the number as read
      {"13-05-26", "n", Bytes(11, ' '), "05     2026"},
      {"::-::-::", "s", Bytes(8, ' '), "20101010"},  // ":" is 3Ah, worth 10: 110-110-(1900+110)
  };
  for (const auto& c : cases) {
    const Formatted f = format_date(c.date, c.letter, c.out);
    EXPECT_EQ(f.result, 0) << c.date << " " << c.letter;
    EXPECT_EQ(f.out, c.result) << c.date << " " << c.letter;
  }
  // Only the status is checked here, since the text for such dates has no meaning. Each layout
  // must get through month 99 and bytes of FFh, which are negative where char is signed, without
  // using them to reach outside a table.
  for (const Bytes letter : {"w", "m", "d", "j", "n", "u", "e", "o", "s"}) {
    EXPECT_EQ(format_date("99-99-9999", letter, Bytes(12, ' ')).result, 0);
    EXPECT_EQ(format_date("\xff\xff-\xff\xff-\xff\xff\xff\xff", letter, Bytes(12, ' ')).result, 0);
  }
}

TEST(PrimFormatDate, ShortDatesAndShortOutNeverReachOutside) {
  // A character missing from the date counts as 0.
  EXPECT_EQ(format_date("04-01", "s", Bytes(8, ' ')).out, "20000401");
  // The year reads as 0, which is below 80 and so becomes 2000; month and day stay 00.
  EXPECT_EQ(format_date("", "s", Bytes(8, ' ')).out, "20000000");
  // Out shorter than the text: the start-aligned text loses its end, the
  // right-aligned text its front, and out keeps its length.
  EXPECT_EQ(format_date("04-01-1989", "w", "   ").out, "Sat");
  EXPECT_EQ(format_date("04-01-1989", "u", "    ").out, "1/89");
  // "j" is start-aligned, so the 8 of 89091 is what stays; right-aligned it would be the final 1.
  EXPECT_EQ(format_date("04-01-1989", "j", " ").out, "8");
  EXPECT_EQ(format_date("04-01-1989", "n", "").out, "");
}

}  // namespace
