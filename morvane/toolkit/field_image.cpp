// Field images and number readings; see the header for the conventions.
#include "morvane/toolkit/field_image.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "morvane/platform/failure.h"
#include "morvane/prim/text.h"

namespace morvane::toolkit {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

Bytes trim_blanks(BytesView text) {
  std::size_t first = text.find_first_not_of(' ');
  // Text of blanks only ends here; without this, substr would get npos as its start and throw.
  if (first == BytesView::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return Bytes(text.substr(first, last - first + 1));
}

Bytes word(const Bytes& text, int n) {
  int start = 0;
  int length = 0;
  // A non-zero result yields the empty word; start counts from 1, hence the minus 1 below.
  if (prim::WORD_FIND(text, n, start, length) != 0) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

int integer_of_image(BytesView image) {
  // The step through unsigned char keeps a byte above 127 from turning negative and spoiling the
  // high half.
  unsigned low = image.size() > 0 ? static_cast<unsigned char>(image[0]) : 0;
  unsigned high = image.size() > 1 ? static_cast<unsigned char>(image[1]) : 0;
  // The 16-bit cast brings the sign back: bytes FE FF make 65534, which becomes -2.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

Bytes integer_image(int number) {
  auto bits = static_cast<std::uint16_t>(number);
  Bytes image(2, '\0');
  image[0] = static_cast<char>(bits & 0xFF);
  image[1] = static_cast<char>(bits >> 8);
  return image;
}

// Collects only the characters that form a number, then converts them: " -1.5D2x" becomes "-1.5e2"
// and gives -150.
double numeric_value(BytesView text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  Bytes number;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number.push_back(text[at++]);
  bool digits = false;
  while (at < text.size() && is_digit(text[at])) {
    number.push_back(text[at++]);
    digits = true;
  }
  if (at < text.size() && text[at] == '.') {
    number.push_back(text[at++]);
    while (at < text.size() && is_digit(text[at])) {
      number.push_back(text[at++]);
      digits = true;
    }
  }
  // A lone sign or point gives 0, while ".5" and "5." both pass.
  if (!digits) return 0;
  // An exponent counts only when digits follow it ("1E" reads as 1).
  if (at + 1 < text.size() &&
      (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
    std::size_t exponent = at + 1;
    // strtod knows no D exponent, so either letter becomes "e".
    Bytes tail = "e";
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
      tail.push_back(text[exponent++]);
    if (exponent < text.size() && is_digit(text[exponent])) {
      // The tail stops at 8 bytes; further exponent digits are dropped.
      while (exponent < text.size() && is_digit(text[exponent]) && tail.size() < 8)
        tail.push_back(text[exponent++]);
      number += tail;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

int whole_number(double value) {
  double rounded = std::nearbyint(value);          // the default rounding: halves to even
  // The range is tested after rounding, so 32767.4 passes as 32767 but 32767.5 fails. The negated
  // form also catches NaN, for which both comparisons are false.
  if (!(rounded >= -32768 && rounded <= 32767)) {  // also a value out of any range
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    throw platform::Failure(platform::failure::kOverflow,
                            std::string("the number ") + text + " is outside -32768 to 32767");
  }
  return static_cast<int>(rounded);
}

Bytes fill_field(BytesView text, int width) {
  // Width must not be negative, since the cast would make it huge. "ABC" gives "AB" at width 2 and
  // "ABC " at width 4.
  Bytes field(text.substr(0, static_cast<std::size_t>(width)));
  field.resize(static_cast<std::size_t>(width), ' ');
  return field;
}

}  // namespace morvane::toolkit
