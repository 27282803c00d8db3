// The date check: a date of the clock's form to its day of the year.
//
// DATE_DAYNUM sets `day_number` to the day of the year (1 to 366) of a date
// 'MM-DD-YY' or 'MM-DD-YYYY', by the date formatter's letter "D" (a year
// that is a multiple of 4 has its leap day; a two-digit year is 19YY). A
// malformed date (a non-digit where a digit belongs, a month outside 1 to
// 12, a day outside its month, a length of neither 8 nor 10) shows "MV25:
// Invalid DATE Format, Check Documentation" through OUT_PUT and leaves
// `day_number` as it was.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Reads: `date`. Sets: `day_number`; for a malformed date, what OUT_PUT
// sets instead.
void DATE_DAYNUM(Session& s, const Bytes& date, int& day_number);

}  // namespace morvane::toolkit
