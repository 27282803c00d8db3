// Text primitives: centring, words, name capitals, bits and character
// replacement, and numbers as text. Every routine but decimal_text works in
// place in one pass and never changes the length of the string; a blank is
// byte 32 only (a tab is text).
#include "morvane/prim/text.h"

#include <algorithm>
#include <string>

namespace morvane::prim {

namespace {

constexpr char kBlank = ' ';
constexpr unsigned char kBit5 = 0x20;  // the case bit of a letter

}  // namespace

void CENTER_TEXT(Bytes& text) {
  const auto n = text.size();
  if (n < 2) return;
  char* const at = text.data();  // the text's bytes, at[0] to at[n - 1]
  // Leading blanks go to the end, so the text starts at the first character.
  if (text[0] == kBlank) {
    const auto first = text.find_first_not_of(kBlank);
    if (first != Bytes::npos) {
      std::copy(at + first, at + n, at);
      std::fill(at + n - first, at + n, kBlank);
    }
  }
  // Trailing blanks, scanning back over at most n - 1 characters.
  Bytes::size_type trailing = 0;
  while (trailing < n - 1 && text[n - 1 - trailing] == kBlank) ++trailing;
  // The extra blank of an odd spare room goes in front.
  const auto shift = trailing - trailing / 2;
  if (shift == 0) return;
  std::copy_backward(at, at + (n - trailing), at + (n - trailing + shift));
  std::fill(at, at + shift, kBlank);
}

int WORD_FIND(const Bytes& text, int n, int& start, int& length) {
  if (n < 1) return -1;
  bool after_blank = true;
  int words = 0;
  for (Bytes::size_type i = 0; i < text.size(); ++i) {
    if (text[i] == kBlank) {
      after_blank = true;
      continue;
    }
    if (after_blank && ++words == n) {
      auto end = text.find(kBlank, i);
      if (end == Bytes::npos) end = text.size();
      start = static_cast<int>(i) + 1;
      length = static_cast<int>(end - i);
      return 0;
    }
    after_blank = false;
  }
  return -1;
}

int WORD_COUNT(const Bytes& text) {
  bool after_blank = true;
  int words = 0;
  for (char c : text) {
    if (c == kBlank) {
      after_blank = true;
    } else {
      if (after_blank) ++words;
      after_blank = false;
    }
  }
  return words;
}

void NAME_CASE(Bytes& name) {
  const auto n = name.size();
  if (n == 0) return;
  auto upper = [&](Bytes::size_type i) {
    name[i] = static_cast<char>(static_cast<unsigned char>(name[i]) & ~kBit5);
  };
  upper(0);
  Bytes::size_type rest = 1;
  if (n >= 2 && name[1] == '\'') {
    // O'BRIEN: the apostrophe stays, the letter after it is a capital too.
    if (n == 2) return;
    upper(2);
    rest = 3;
  }
  for (auto i = rest; i < n; ++i) {
    name[i] = static_cast<char>(static_cast<unsigned char>(name[i]) | kBit5);
  }
}

void BIT_STRING(const Bytes& mode, Bytes& byte, Bytes& bits) {
  if (mode.empty() || byte.size() != 1 || bits.size() != 8) return;
  // Character i (from 1) stands for bit i - 1: least significant bit first.
  if (mode[0] == 'R') {
    const auto value = static_cast<unsigned char>(byte[0]);
    for (std::size_t i = 0; i < 8; ++i) bits[i] = (value >> i) & 1 ? '1' : '0';
  } else if (mode[0] == 'W') {
    unsigned value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      if (bits[i] != '0') value |= 1u << i;
    }
    byte[0] = static_cast<char>(value);
  }
}

void CHAR_REPLACE(Bytes& text, const Bytes& from, const Bytes& to) {
  if (from.size() != 1 || to.size() != 1) return;
  std::replace(text.begin(), text.end(), from[0], to[0]);
}

Bytes decimal_text(long number) {
  return number < 0 ? std::to_string(number) : " " + std::to_string(number);
}

}  // namespace morvane::prim
