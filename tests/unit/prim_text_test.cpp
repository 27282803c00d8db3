// Text primitives: centring, words, name capitals, bits, character replacement,
// numbers as text.
#include <gtest/gtest.h>

#include <string>

#include "morvane/prim/text.h"

namespace {

using morvane::Bytes;

struct CenterCase {
  Bytes in;
  Bytes out;
};

TEST(PrimCenterText, Table) {
  // The blanks at both ends are pooled and shared out again, with the odd one in front. "AB" in a
  // field of 7 has 5 to spare, so 3 go in front and 2 behind.
  const CenterCase cases[] = {
      {"AB     ", "   AB  "},  // odd spare room: the extra blank in front
      {"  ABC", " ABC "},      // leading blanks move to the end first
      {"     ", "     "},      // all blank stays all blank
      {"X", "X"},              // one character: unchanged
      {"", ""},                // empty: unchanged
      {"ABCDE", "ABCDE"},      // no blanks: unchanged
      {"A B  ", " A B "},      // inner blanks are text
      {"AB    ", "  AB  "},    // even spare room: split evenly
      {"A ", " A"},
      {" A", " A"},
      {"\tA  ", " \tA "},  // a tab is text, not a blank
  };
  for (const auto& c : cases) {
    Bytes text = c.in;
    morvane::prim::CENTER_TEXT(text);
    EXPECT_EQ(text, c.out) << "'" << c.in << "'";
    // The text is a field of fixed width: centring moves blanks about but never adds or drops one.
    EXPECT_EQ(text.size(), c.in.size());
  }
}

// Goes through every length from one character to a full line, so the spare room runs from 78 down
// to 0 and is odd and even in turn. With 76 characters 3 are spare: 2 in front and 1 behind.
TEST(PrimCenterText, LineOf79GetsCeilHalfInFront) {
  for (std::size_t length = 1; length <= 79; ++length) {
    Bytes text = Bytes(length, 'x') + Bytes(79 - length, ' ');
    morvane::prim::CENTER_TEXT(text);
    const std::size_t spare = 79 - length;
    EXPECT_EQ(text, Bytes((spare + 1) / 2, ' ') + Bytes(length, 'x') + Bytes(spare / 2, ' '));
  }
}

TEST(PrimWordFind, Table) {
  struct Case {
    Bytes text;
    int n;
    int result;
    int start;
    int length;
  };
  const Bytes name = "  JOHN   Q  PUBLIC";
  // Positions count from 1 and a run of blanks is one separator. In the name, JOHN starts at 3, Q
  // at 10 and PUBLIC at 13. Word numbers start at 1 too, so 0, negative numbers and numbers past
  // the last word give -1.
  const Case cases[] =
      {
          {name, 1, 0, 3, 4},     {name, 2, 0, 10, 1},
          {name, 3, 0, 13, 6},  // a word running to the end gets its full length
          {name, 4, -1, 99, 98},  {name, 0, -1, 99, 98},
          {name, -1, -1, 99, 98}, {"", 1, -1, 99, 98},
          {"   ", 1, -1, 99, 98}, {"A\tB C", 1, 0, 1, 3},  // a tab is not a separator
          {"A\tB C", 2, 0, 5, 1}, {"X", 1, 0, 1, 1},
      };
  for (const auto& c : cases) {
    // Two values that no row finds as a real start or length. Rows that give -1 expect them back,
    // which shows that a failed search writes neither.
    int start = 99;
    int length = 98;
    EXPECT_EQ(morvane::prim::WORD_FIND(c.text, c.n, start, length), c.result)
        << c.text << " n=" << c.n;
    EXPECT_EQ(start, c.start) << c.text << " n=" << c.n;
    EXPECT_EQ(length, c.length) << c.text << " n=" << c.n;
  }
}

TEST(PrimWordCount, Table) {
  const std::pair<Bytes, int> cases[] = {
      {"", 0}, {"   ", 0}, {"A B", 2}, {"A\tB", 1}, {"  JOHN   Q  PUBLIC", 3}, {"X ", 1}, {" X", 1},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(morvane::prim::WORD_COUNT(text), count) << text;
}

// Both primitives must split the text the same way, or a loop from 1 to the count would miss a
// word or ask for one too many. Here the words are "a", "bb", "ccc", tab, "x" taken as one, and
// "d", so the count is 4 and word 5 must fail.
TEST(PrimWordCount, AgreesWithWordFind) {
  const Bytes text = " a  bb ccc\tx  d ";
  const int count = morvane::prim::WORD_COUNT(text);
  int start = 0;
  int length = 0;
  for (int n = 1; n <= count; ++n) EXPECT_EQ(morvane::prim::WORD_FIND(text, n, start, length), 0);
  EXPECT_EQ(morvane::prim::WORD_FIND(text, count + 1, start, length), -1);
}

TEST(PrimNameCase, Table) {
  // Capitals are made by clearing bit 5, with no check that the character is a letter: 'a' is 0x61
  // and becomes 0x41, while "-" is 0x2D and becomes 0x0D. A letter after a leading O' is raised as
  // well, but one after a hyphen is lowered like the rest.
  const std::pair<Bytes, Bytes> cases[] = {
      {"JOHN", "John"},
      {"O'BRIEN", "O'Brien"},
      {"mcdonald", "Mcdonald"},
      {"O'", "O'"},
      {"o'b", "O'B"},
      {"j", "J"},
      {"", ""},
      {"o'", "O'"},
      {"-x", "\x0dx"},  // a "-" in first place loses bit 5 too
      {"ANN-MARIE", "Ann-marie"},
      {"JR.", "Jr."},
  };
  for (const auto& [in, out] : cases) {
    Bytes name = in;
    morvane::prim::NAME_CASE(name);
    EXPECT_EQ(name, out) << in;
  }
}

TEST(PrimBitString, Read) {
  // The lowest bit comes first, the reverse of how binary is usually written. 6 is 2 + 4, so the
  // second and third places are set and the text is "01100000".
  const std::pair<unsigned char, Bytes> cases[] = {
      {1, "10000000"}, {128, "00000001"}, {0, "00000000"}, {255, "11111111"}, {6, "01100000"},
  };
  for (const auto& [value, text] : cases) {
    Bytes byte(1, static_cast<char>(value));
    Bytes bits = "xxxxxxxx";
    morvane::prim::BIT_STRING("R", byte, bits);
    EXPECT_EQ(bits, text) << int(value);
    EXPECT_EQ(byte, Bytes(1, static_cast<char>(value)));
  }
}

TEST(PrimBitString, Write) {
  // Only the character "0" clears a bit; anything else sets it, a blank too. "1 000000" therefore
  // sets the first two places and gives 1 + 2 = 3, and the Z in the last place gives 128.
  const std::pair<Bytes, unsigned char> cases[] = {
      {"10000001", 129}, {"1 000000", 3}, {"00000000", 0}, {"xxxxxxxx", 255}, {"0000000Z", 128},
  };
  for (const auto& [text, value] : cases) {
    // Has bits set that several rows expect clear, so the write has to replace the whole byte and
    // not just add bits to it.
    Bytes byte(1, '\x55');  // whatever the byte held before
    Bytes bits = text;
    morvane::prim::BIT_STRING("W", byte, bits);
    EXPECT_EQ(static_cast<unsigned char>(byte[0]), value) << text;
    EXPECT_EQ(bits, text);
  }
}

// Three things must hold before anything is written: the mode starts with a capital R or W, the
// byte text is exactly one character long, and the bit text is exactly eight. Each row breaks one
// of them, and both texts must come back as they went in.
TEST(PrimBitString, ChangesNothingUnlessTheShapesFit) {
  struct Case {
    Bytes mode;
    Bytes byte;
    Bytes bits;
  };
  const Case cases[] = {
      {"R", "\x01", "xxxxxxx"},  {"W", "\x01", "1111111"},  {"r", "\x01", "xxxxxxxx"},
      {"w", "\x01", "11111111"}, {"", "\x01", "xxxxxxxx"},  {"R", "", "xxxxxxxx"},
      {"W", "ab", "11111111"},   {"X", "\x01", "11111111"}, {"R", "\x01", "xxxxxxxxx"},
  };
  for (const auto& c : cases) {
    Bytes byte = c.byte;
    Bytes bits = c.bits;
    morvane::prim::BIT_STRING(c.mode, byte, bits);
    EXPECT_EQ(byte, c.byte) << c.mode << " " << c.bits;
    EXPECT_EQ(bits, c.bits) << c.mode << " " << c.bits;
  }
}

TEST(PrimBitString, OnlyTheFirstModeCharacterCounts) {
  Bytes byte(1, '\x80');
  Bytes bits = "........";
  morvane::prim::BIT_STRING("READ", byte, bits);
  EXPECT_EQ(bits, "00000001");
}

TEST(PrimCharReplace, Table) {
  struct Case {
    Bytes text;
    Bytes from;
    Bytes to;
    Bytes out;
  };
  // Both from and to must be exactly one character long; an empty or longer one leaves the text
  // alone. Every match is replaced, not just the first, so both blanks in " 5: 3" become zeros and
  // the length stays the same.
  const Case cases[] = {
      {" 5: 3", " ", "0", "05:03"},
      {" 5: 3", "  ", "0", " 5: 3"},  // a two-character from changes nothing
      {" 5: 3", " ", "00", " 5: 3"},
      {" 5: 3", "", "0", " 5: 3"},
      {" 5: 3", " ", "", " 5: 3"},
      {"", " ", "0", ""},
      {"aXbX", "X", Bytes(1, '\0'), Bytes("a\0b\0", 4)},  // any byte value is a character
  };
  for (const auto& c : cases) {
    Bytes text = c.text;
    morvane::prim::CHAR_REPLACE(text, c.from, c.to);
    EXPECT_EQ(text, c.out) << "'" << c.text << "' '" << c.from << "' '" << c.to << "'";
  }
}

TEST(PrimDecimalText, OneBlankInTheSignsPlace) {
  // A number that is not negative gets a blank where the minus sign would stand, zero included, so
  // code that joins these texts must allow for it. 60040 is above the signed 16-bit range and must
  // not turn negative.
  const std::pair<long, Bytes> cases[] = {
      {0, " 0"}, {57, " 57"}, {-3, "-3"}, {60040, " 60040"}, {-32768, "-32768"}};
  for (const auto& [number, text] : cases)
    EXPECT_EQ(morvane::prim::decimal_text(number), text) << number;
}

}  // namespace
