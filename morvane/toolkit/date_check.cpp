// DATE_DAYNUM.
#include "morvane/toolkit/date_check.h"

#include "morvane/prim/date.h"
#include "morvane/toolkit/output.h"

namespace morvane::toolkit {

namespace {

bool digits(const Bytes& date, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i)
    if (date[i] < '0' || date[i] > '9') return false;
  return true;
}

int value(const Bytes& date, std::size_t from, std::size_t count) {
  int number = 0;
  for (std::size_t i = from; i < from + count; ++i) number = number * 10 + (date[i] - '0');
  return number;
}

// The date as the formatter reads it: characters 3 and 6 part the fields
// whatever they are; the year has its leap day when it is a multiple of 4.
bool well_formed(const Bytes& date) {
  if (date.size() != 8 && date.size() != 10) return false;
  const std::size_t year_digits = date.size() - 6;
  if (!digits(date, 0, 2) || !digits(date, 3, 2) || !digits(date, 6, year_digits)) return false;
  const int month = value(date, 0, 2);
  const int day = value(date, 3, 2);
  int year = value(date, 6, year_digits);
  if (year_digits == 2) year += 1900;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  if (month == 2 && year % 4 != 0) return day <= 28;
  return day <= kDays[month - 1];
}

}  // namespace

void DATE_DAYNUM(Session& s, const Bytes& date, int& day_number) {
  Bytes work(3, ' ');
  Bytes format = "D";
  if (!well_formed(date) || prim::FORMAT_DATE(date, work, format) != 0) {
    s.OUTTEXT_S = "MV25: Invalid DATE Format, Check Documentation";
    OUT_PUT(s);
    return;
  }
  day_number = value(work, 0, 3);
}

}  // namespace morvane::toolkit
