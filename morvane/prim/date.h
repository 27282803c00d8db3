// The date formatter: 'MM-DD-YY' or 'MM-DD-YYYY' into one of nine layouts.
#pragma once

#include "morvane/platform/bytes.h"

namespace morvane::prim {

// Writes `date` into `out` in the layout of the format letter (w m d j n u e
// o s, either case; the letter is lowered in place). 0, or -1 for an unknown
// letter (nothing written).
int FORMAT_DATE(const Bytes& date, Bytes& out, Bytes& format);

}  // namespace morvane::prim
