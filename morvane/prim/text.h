// Text primitives. Each works in place in one pass and never changes the
// length of the string it is given, except decimal_text, which builds a new
// text. A blank is byte 32 only.
#pragma once

#include "morvane/platform/bytes.h"

namespace morvane::prim {

// Centres the text within the string's own width: ceil(t/2) blanks before
// it, floor(t/2) after, t being the spare room.
void CENTER_TEXT(Bytes& text);
// The n-th word: start (1-based) and length, result 0; -1 (outputs
// untouched) when there is no such word.
int WORD_FIND(const Bytes& text, int n, int& start, int& length);
int WORD_COUNT(const Bytes& text);
// Capitalises one name word by bit 5 of each byte (O'BRIEN gives O'Brien).
void NAME_CASE(Bytes& name);
// Mode "R": byte to eight "0"/"1" characters, least significant bit first.
// Mode "W": the bits back into the byte ("0" clear, anything else set).
void BIT_STRING(const Bytes& mode, Bytes& byte, Bytes& bits);
// Replaces every `from` character of `text` by `to` (each one character).
void CHAR_REPLACE(Bytes& text, const Bytes& from, const Bytes& to);

// A number as the board writes it in reports and logs: decimal, with one
// leading blank in the sign's place (" 57", "-3").
Bytes decimal_text(long number);

}  // namespace morvane::prim
