// Code page 437 to UTF-8 and back, for terminals that speak UTF-8.
#pragma once

#include <cstdint>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

// The UTF-8 glyph of a byte as the PC's screen shows it (control bytes too).
const char* cp437_glyph(std::uint8_t byte);
// Text for a UTF-8 terminal: bytes 128-255 become their glyphs; bytes below
// 128 (escape sequences, CR, LF) pass unchanged.
Bytes cp437_to_utf8(BytesView bytes);
// The code page 437 byte of a code point, or -1 when it has none.
int cp437_from_code_point(std::uint32_t code_point);

// UTF-8 from a caller back to code page 437, fed in any pieces; a character
// with no code page 437 byte (and a broken sequence) becomes '?', or with
// kDropped is left out.
class Utf8ToCp437 {
 public:
  enum class Missing { kQuestionMark, kDropped };
  explicit Utf8ToCp437(Missing missing = Missing::kQuestionMark) : missing_(missing) {}
  Bytes feed(BytesView bytes);
  // A character is half received: the next feed may give one byte more than
  // it takes (the '?' of that character, should the next byte cut it short).
  bool holding() const { return pending_ > 0; }

 private:
  void missing(Bytes& out) const {
    if (missing_ == Missing::kQuestionMark) out.push_back('?');
  }

  Missing missing_;
  std::uint32_t code_point_ = 0;
  int pending_ = 0;
};

}  // namespace morvane::platform
