// Code page 437 and UTF-8.
//
// The glyph table shows every byte as the PC's screen shows it, control
// bytes included (1 is a smiling face, 127 a house); byte 0 shows as a blank.
#include "morvane/platform/cp437.h"

#include <unordered_map>

namespace morvane::platform {

namespace {

// Eight glyphs a row, as the code page is drawn.
// clang-format off
const char* const kGlyphs[256] = {
    " ", "\xe2\x98\xba", "\xe2\x98\xbb", "\xe2\x99\xa5", "\xe2\x99\xa6", "\xe2\x99\xa3", "\xe2\x99\xa0", "\xe2\x80\xa2",  // 00
    "\xe2\x97\x98", "\xe2\x97\x8b", "\xe2\x97\x99", "\xe2\x99\x82", "\xe2\x99\x80", "\xe2\x99\xaa", "\xe2\x99\xab", "\xe2\x98\xbc",  // 08
    "\xe2\x96\xba", "\xe2\x97\x84", "\xe2\x86\x95", "\xe2\x80\xbc", "\xc2\xb6", "\xc2\xa7", "\xe2\x96\xac", "\xe2\x86\xa8",  // 10
    "\xe2\x86\x91", "\xe2\x86\x93", "\xe2\x86\x92", "\xe2\x86\x90", "\xe2\x88\x9f", "\xe2\x86\x94", "\xe2\x96\xb2", "\xe2\x96\xbc",  // 18
    " ", "!", "\"", "#", "$", "%", "&", "'",  // 20
    "(", ")", "*", "+", ",", "-", ".", "/",  // 28
    "0", "1", "2", "3", "4", "5", "6", "7",  // 30
    "8", "9", ":", ";", "<", "=", ">", "?",  // 38
    "@", "A", "B", "C", "D", "E", "F", "G",  // 40
    "H", "I", "J", "K", "L", "M", "N", "O",  // 48
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 50
    "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 58
    "`", "a", "b", "c", "d", "e", "f", "g",  // 60
    "h", "i", "j", "k", "l", "m", "n", "o",  // 68
    "p", "q", "r", "s", "t", "u", "v", "w",  // 70
    "x", "y", "z", "{", "|", "}", "~", "\xe2\x8c\x82",  // 78
    "\xc3\x87", "\xc3\xbc", "\xc3\xa9", "\xc3\xa2", "\xc3\xa4", "\xc3\xa0", "\xc3\xa5", "\xc3\xa7",  // 80
    "\xc3\xaa", "\xc3\xab", "\xc3\xa8", "\xc3\xaf", "\xc3\xae", "\xc3\xac", "\xc3\x84", "\xc3\x85",  // 88
    "\xc3\x89", "\xc3\xa6", "\xc3\x86", "\xc3\xb4", "\xc3\xb6", "\xc3\xb2", "\xc3\xbb", "\xc3\xb9",  // 90
    "\xc3\xbf", "\xc3\x96", "\xc3\x9c", "\xc2\xa2", "\xc2\xa3", "\xc2\xa5", "\xe2\x82\xa7", "\xc6\x92",  // 98
    "\xc3\xa1", "\xc3\xad", "\xc3\xb3", "\xc3\xba", "\xc3\xb1", "\xc3\x91", "\xc2\xaa", "\xc2\xba",  // A0
    "\xc2\xbf", "\xe2\x8c\x90", "\xc2\xac", "\xc2\xbd", "\xc2\xbc", "\xc2\xa1", "\xc2\xab", "\xc2\xbb",  // A8
    "\xe2\x96\x91", "\xe2\x96\x92", "\xe2\x96\x93", "\xe2\x94\x82", "\xe2\x94\xa4", "\xe2\x95\xa1", "\xe2\x95\xa2", "\xe2\x95\x96",  // B0
    "\xe2\x95\x95", "\xe2\x95\xa3", "\xe2\x95\x91", "\xe2\x95\x97", "\xe2\x95\x9d", "\xe2\x95\x9c", "\xe2\x95\x9b", "\xe2\x94\x90",  // B8
    "\xe2\x94\x94", "\xe2\x94\xb4", "\xe2\x94\xac", "\xe2\x94\x9c", "\xe2\x94\x80", "\xe2\x94\xbc", "\xe2\x95\x9e", "\xe2\x95\x9f",  // C0
    "\xe2\x95\x9a", "\xe2\x95\x94", "\xe2\x95\xa9", "\xe2\x95\xa6", "\xe2\x95\xa0", "\xe2\x95\x90", "\xe2\x95\xac", "\xe2\x95\xa7",  // C8
    "\xe2\x95\xa8", "\xe2\x95\xa4", "\xe2\x95\xa5", "\xe2\x95\x99", "\xe2\x95\x98", "\xe2\x95\x92", "\xe2\x95\x93", "\xe2\x95\xab",  // D0
    "\xe2\x95\xaa", "\xe2\x94\x98", "\xe2\x94\x8c", "\xe2\x96\x88", "\xe2\x96\x84", "\xe2\x96\x8c", "\xe2\x96\x90", "\xe2\x96\x80",  // D8
    "\xce\xb1", "\xc3\x9f", "\xce\x93", "\xcf\x80", "\xce\xa3", "\xcf\x83", "\xc2\xb5", "\xcf\x84",  // E0
    "\xce\xa6", "\xce\x98", "\xce\xa9", "\xce\xb4", "\xe2\x88\x9e", "\xcf\x86", "\xce\xb5", "\xe2\x88\xa9",  // E8
    "\xe2\x89\xa1", "\xc2\xb1", "\xe2\x89\xa5", "\xe2\x89\xa4", "\xe2\x8c\xa0", "\xe2\x8c\xa1", "\xc3\xb7", "\xe2\x89\x88",  // F0
    "\xc2\xb0", "\xe2\x88\x99", "\xc2\xb7", "\xe2\x88\x9a", "\xe2\x81\xbf", "\xc2\xb2", "\xe2\x96\xa0", "\xc2\xa0",  // F8
};
// clang-format on

}  // namespace

// A std::uint8_t can only index 0 to 255 and the table has 256 entries, so no bounds check is
// needed. The result points at a static literal of one to three bytes: the caller must not free
// it, and it stays valid for the whole run.
const char* cp437_glyph(std::uint8_t byte) {
  return kGlyphs[byte];
}

Bytes cp437_to_utf8(BytesView bytes) {
  Bytes out;
  // A lower bound only: each byte from 128 up grows to two or three bytes, so text with many of
  // them makes the buffer grow again.
  out.reserve(bytes.size());
  for (unsigned char c : byte_values(bytes)) {
    if (c < 0x80)
      out.push_back(static_cast<char>(c));  // ASCII and control bytes pass as they are
    else
      out += kGlyphs[c];
  }
  return out;
}

// Only bytes 128 to 255 are searched, so the pictures the glyph table gives to control bytes and
// to 127 have no way back and yield -1.
int cp437_from_code_point(std::uint32_t code_point) {
  // Built from the glyph table on the first call and shared by later ones, so the two directions
  // cannot drift apart; C++ makes this initialisation safe between threads.
  static const std::unordered_map<std::uint32_t, int> reverse = [] {
    std::unordered_map<std::uint32_t, int> map;
    for (int b = 0x80; b < 256; ++b) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(kGlyphs[b]);
      std::uint32_t cp = 0;
      // Entries from 0x80 up are all two or three bytes long, so the lead byte alone tells which;
      // a four-byte glyph added to the table would be decoded wrongly here.
      if (p[0] < 0xE0)
        cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      else
        cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      map.emplace(cp, b);
    }
    return map;
  }();
  // These code points are their own bytes and are not in the map, so they must be answered before
  // the lookup.
  if (code_point < 0x80) return static_cast<int>(code_point);
  auto found = reverse.find(code_point);
  return found == reverse.end() ? -1 : found->second;
}

// The state between calls is pending_, the continuation bytes still due, and code_point_, the bits
// gathered so far. C3 at the end of one call and A9 at the start of the next therefore give the
// same output as both together.
Bytes Utf8ToCp437::feed(BytesView bytes) {
  Bytes out;
  for (unsigned char c : byte_values(bytes)) {
    if (pending_ == 0) {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else if ((c & 0xE0) == 0xC0) {
        code_point_ = c & 0x1Fu;
        pending_ = 1;
      } else if ((c & 0xF0) == 0xE0) {
        code_point_ = c & 0x0Fu;
        pending_ = 2;
      } else if ((c & 0xF8) == 0xF0) {
        code_point_ = c & 0x07u;
        pending_ = 3;
      } else {
        missing(out);  // a stray continuation byte
      }
      continue;
    }
    if ((c & 0xC0) != 0x80) {  // sequence cut short: drop it, take this byte afresh
      // Cleared before the nested call, which then starts in the fresh state and, having one byte,
      // cannot nest again. E2 followed by 41 gives "?A", or just "A" when missing characters are
      // dropped.
      pending_ = 0;
      missing(out);
      // The byte may itself be a lead byte, in which case this call returns nothing and leaves
      // pending_ set for the bytes that follow.
      Bytes rest = feed(BytesView(reinterpret_cast<const char*>(&c), 1));
      out += rest;
      continue;
    }
    // Each continuation byte adds six low bits: C3 leaves 3, then A9 makes (3 << 6) | 0x29 = 0xE9.
    code_point_ = (code_point_ << 6) | (c & 0x3Fu);
    if (--pending_ == 0) {
      // A four-byte sequence is gathered in full before it is looked up, so a character outside
      // the code page costs one '?', not one for each of its bytes.
      int b = cp437_from_code_point(code_point_);
      if (b < 0)
        missing(out);
      else
        out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

}  // namespace morvane::platform
