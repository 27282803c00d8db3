// The fake clock's arithmetic: whole days roll over at midnight.
#include "morvane/testing/fake_clock.h"

namespace morvane::testing {

namespace {

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year and 1900 is not. The month counts from 1.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

void FakeClock::advance_ms(std::int64_t ms) {
  monotonic_ += ms;
  std::int64_t of_day =
      ((time_.hour * 60 + time_.minute) * 60 + time_.second) * 1000LL + time_.millisecond + ms;
  // One turn for each midnight passed. 31 December 23:59:59.500 plus 600 ms makes 86400100; one
  // day comes off, 100 ms stay, and day, month and year all roll over.
  while (of_day >= 86400000LL) {
    of_day -= 86400000LL;
    if (++time_.day > days_in_month(time_.year, time_.month)) {
      time_.day = 1;
      if (++time_.month > 12) {
        time_.month = 1;
        ++time_.year;
      }
    }
  }
  // Milliseconds come off first, because of_day holds whole seconds from the next line on.
  time_.millisecond = static_cast<int>(of_day % 1000);
  of_day /= 1000;
  time_.second = static_cast<int>(of_day % 60);
  time_.minute = static_cast<int>(of_day / 60 % 60);
  time_.hour = static_cast<int>(of_day / 3600);
}

}  // namespace morvane::testing
