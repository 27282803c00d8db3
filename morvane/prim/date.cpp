// The date formatter.
//
// The date comes in the clock's form, 'MM-DD-YY' or 'MM-DD-YYYY': month in
// characters 1-2, day in 4-5, year in 7-8 (or 7-10 when the date is exactly
// ten characters long); characters 3 and 6 are skipped whatever they hold.
// Digits are not checked: each character gives its low four bits. A
// character missing from a short date counts as 0. A two-digit year below 80
// is 20YY, 80 and above 19YY.
//
// Leap years are the multiples of 4, true for every year 1901 to 2099. The
// weekday counts whole days from 1 January 1901 (a Tuesday), so it is the
// true weekday over that whole range. Integer arithmetic only.
//
// A month outside 1 to 12 (not one the clock gives) counts no days before
// it and has a blank name; its number is written as read.
//
// Texts that are right-aligned end at the last character of `out` and leave
// the characters in front of them alone; a text longer than `out` loses its
// front (right-aligned) or its end (at the start). `out` never changes length.
#include "morvane/prim/date.h"

#include <algorithm>
#include <string_view>

namespace morvane::prim {

namespace {

constexpr int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// Each name padded with blanks to 9 characters.
constexpr std::string_view kWeekdayNames[7] = {"Sunday   ", "Monday   ", "Tuesday  ", "Wednesday",
                                               "Thursday ", "Friday   ", "Saturday "};
constexpr std::string_view kMonthNames[12] = {"January  ", "February ", "March    ", "April    ",
                                              "May      ", "June     ", "July     ", "August   ",
                                              "September", "October  ", "November ", "December "};
constexpr std::string_view kNoName = "         ";

constexpr int kTuesday = 2;  // the weekday of 1 January 1901

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  int day_of_year = 0;
  int weekday = 0;  // 0 Sunday to 6 Saturday
};

int digit_at(const Bytes& date, Bytes::size_type at) {
  return at < date.size() ? static_cast<unsigned char>(date[at]) & 0x0F : 0;
}

// Division and remainder rounding down, for years before 1901.
int floor_div(int a, int b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}
int floor_mod(int a, int b) {
  return a - floor_div(a, b) * b;
}

bool month_known(int month) {
  return month >= 1 && month <= 12;
}

Date read_date(const Bytes& date) {
  Date d;
  d.month = digit_at(date, 0) * 10 + digit_at(date, 1);
  d.day = digit_at(date, 3) * 10 + digit_at(date, 4);
  if (date.size() == 10) {
    d.year = digit_at(date, 6) * 1000 + digit_at(date, 7) * 100 + digit_at(date, 8) * 10 +
             digit_at(date, 9);
  } else {
    const int yy = digit_at(date, 6) * 10 + digit_at(date, 7);
    d.year = (yy < 80 ? 2000 : 1900) + yy;
  }
  const bool leap = d.year % 4 == 0;
  d.day_of_year = (month_known(d.month) ? kDaysBeforeMonth[leap][d.month - 1] : 0) + d.day;
  // Days from 1 January 1901 to 1 January of the year, one leap day in four.
  const int years = d.year - 1901;
  const int days_before_year = years * 365 + floor_div(years, 4);
  d.weekday = floor_mod(kTuesday + days_before_year + d.day_of_year - 1, 7);
  return d;
}

// A number in decimal, zero-padded to `width` digits.
Bytes decimal(int value, int width) {
  Bytes digits = std::to_string(value);
  const auto wanted = static_cast<std::size_t>(std::max(width, 0));
  if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');
  return digits;
}

Bytes two_digits(int value) {
  return decimal(value % 100, 2);
}

void write_at_start(Bytes& out, std::string_view text) {
  out.replace(0, text.size() < out.size() ? text.size() : out.size(), text.substr(0, out.size()));
}

void write_right_aligned(Bytes& out, std::string_view text) {
  if (text.size() > out.size()) text.remove_prefix(text.size() - out.size());
  out.replace(out.size() - text.size(), text.size(), text);
}

}  // namespace

int FORMAT_DATE(const Bytes& date, Bytes& out, Bytes& format) {
  if (format.empty()) return -1;
  // The letter counts in either case: bit 5 makes a capital the small one.
  format[0] = static_cast<char>(static_cast<unsigned char>(format[0]) | 0x20);
  const char letter = format[0];
  if (std::string_view("wmdjnueos").find(letter) == std::string_view::npos) return -1;

  const Date d = read_date(date);
  const std::string_view month_name = month_known(d.month) ? kMonthNames[d.month - 1] : kNoName;
  const Bytes year = decimal(d.year, 4);
  const Bytes yy = two_digits(d.year);
  const Bytes mm = two_digits(d.month);
  const Bytes dd = two_digits(d.day);

  switch (letter) {
    case 'w': write_at_start(out, kWeekdayNames[d.weekday]); break;
    case 'm': write_at_start(out, month_name); break;
    case 'd':
      out.assign(out.size(), '0');
      write_right_aligned(out, std::to_string(d.day_of_year));
      break;
    case 'j':
      out.assign(out.size(), '0');
      write_right_aligned(out, std::to_string(d.day_of_year));
      write_at_start(out, yy);
      break;
    case 'n':
      write_right_aligned(out, dd + ' ' + Bytes(month_name.substr(0, 3)) + ' ' + year);
      break;
    case 'u': write_right_aligned(out, mm + '/' + dd + '/' + yy); break;
    case 'e': write_right_aligned(out, dd + '/' + mm + '/' + yy); break;
    case 'o': write_right_aligned(out, yy + '/' + mm + '/' + dd); break;
    case 's': write_right_aligned(out, year + mm + dd); break;
  }
  return 0;
}

}  // namespace morvane::prim
