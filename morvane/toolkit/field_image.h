// Field images and the number readings of the board's files.
//
// A field image is the raw bytes of one fixed-width field of PCBOARD.SYS or a
// USERS record: texts left-justified and blank-padded, integers as the 2-byte
// little-endian image of a 16-bit signed number. The board's text files hold
// numbers as decimal text, read the way a decimal number reader reads them.
// A blank here is byte 32 only.
#pragma once

#include <cstdint>

#include "morvane/platform/bytes.h"

namespace morvane::toolkit {

// The text without its leading and trailing blanks.
Bytes trim_blanks(BytesView text);
// The n-th blank-separated word of the text (from 1); empty when there is none.
Bytes word(const Bytes& text, int n);

// The 16-bit signed integer of a 2-byte image (missing bytes count as 0).
int integer_of_image(BytesView image);
// The 2-byte little-endian image of a 16-bit number (cut to its low 16 bits).
Bytes integer_image(int number);

// The value of a decimal text: leading blanks skipped, an optional sign,
// digits with an optional fraction and exponent, up to the first byte that
// cannot belong to the number; 0 when there are no digits.
double numeric_value(BytesView text);
// A value rounded to a 16-bit integer, halves to the even neighbour; failure
// 6 (overflow) outside -32768..32767.
int whole_number(double value);

// The field as a record holds it: `text` left-justified in `width` bytes,
// padded with blanks or cut at the width.
Bytes fill_field(BytesView text, int width);

}  // namespace morvane::toolkit
