// The prompt highlighter: the exact escape text of each prompt.
#include <gtest/gtest.h>

#include <string>

#include "morvane/prim/highlight.h"

namespace {

using morvane::Bytes;

// Sequences spelled out for foreground f and background b.
Bytes normal(int f, int b) {
  return "\x1b[0;1;3" + std::to_string(f) + ";4" + std::to_string(b) + "m";
}
// Brackets are white whatever the prompt's foreground is, so only the background is passed in.
Bytes bracket(int b) {
  return "\x1b[0;1;37;4" + std::to_string(b) + "m";
}
// There is no reset in this sequence, so the bold set by the opening bracket, and the blink if
// there is one, stay on through the comma or full stop.
Bytes separator(int f, int b) {
  return "\x1b[3" + std::to_string(f) + ";4" + std::to_string(b) + "m";
}
// The colour comes as its two-digit code, such as "36". Bold is not repeated, as it is still on
// from the bracket; blink is added at the end.
Bytes colour(const char* c, int b, bool blink = false) {
  return "\x1b[" + Bytes(c) + ";4" + std::to_string(b) + (blink ? ";5m" : "m");
}
const Bytes kEnd = "\x1b[0m";

// The result goes into an out that starts empty, so what comes back is exactly what HIGH_LIGHT
// wrote.
Bytes highlight(const Bytes& text, int f, int b, int blink = 0) {
  Bytes out;
  morvane::prim::HIGH_LIGHT(text, out, f, b, blink);
  return out;
}

TEST(PrimHighLight, TheYesExample) {
  // Read from the left: the prompt's look, a white bracket, a cyan capital, a white bracket, the
  // prompt's look again for "es", and the final reset.
  EXPECT_EQ(highlight("(Y)es", 3, 0),
            "\x1b[0;1;33;40m\x1b[0;1;37;40m(\x1b[36;40mY\x1b[0;1;37;40m)\x1b[0;1;33;40mes\x1b[0m");
}

TEST(PrimHighLight, Table) {
  // Inside brackets digits are red (31), capitals cyan (36) and small letters green (32). Where
  // the prompt's own foreground is that same colour the character would not stand out, so another
  // is taken: 34 for digits, 33 for capitals, 35 for small letters.
  struct Case {
    const char* name;
    Bytes text;
    int f;
    int b;
    int blink;
    Bytes result;
  };
  // A hyphen before the bracket leaves the prompt plain, but one inside the brackets does not. A
  // sequence is sent only when the class changes, so "a b" needs one, yet after a comma or full
  // stop the colour is sent again even for the same class. An opening bracket or hyphen directly
  // after the first bracket keeps the bracket's white. Without a closing bracket the prompt's look
  // is not restored; only the final reset follows.
  const Case cases[] = {
      {"no brackets", "Enter your name", 3, 0, 0, normal(3, 0) + "Enter your name" + kEnd},
      {"press enter", "Press <ENTER> to continue <E> to end...", 3, 0, 0,
       normal(3, 0) + "Press " + bracket(0) + "<" + colour("36", 0) + "ENTER" + bracket(0) + ">" +
           normal(3, 0) + " to continue " + bracket(0) + "<" + colour("36", 0) + "E" + bracket(0) +
           ">" + normal(3, 0) + " to end..." + kEnd},
      {"hyphen", "Quit - (Q)", 3, 0, 0, normal(3, 0) + "Quit - (Q)" + kEnd},
      {"hyphen first", "-(a)", 5, 1, 0, normal(5, 1) + "-(a)" + kEnd},
      {"comma", "(1,2)", 3, 0, 0,
       normal(3, 0) + bracket(0) + "(" + colour("31", 0) + "1" + separator(3, 0) + "," +
           colour("31", 0) + "2" + bracket(0) + ")" + normal(3, 0) + kEnd},
      {"full stop", "[a.b]", 7, 4, 0,
       normal(7, 4) + bracket(4) + "[" + colour("32", 4) + "a" + separator(7, 4) + "." +
           colour("32", 4) + "b" + bracket(4) + "]" + normal(7, 4) + kEnd},
      {"digits blue on red", "(1)", 1, 0, 0,
       normal(1, 0) + bracket(0) + "(" + colour("34", 0) + "1" + bracket(0) + ")" + normal(1, 0) +
           kEnd},
      {"capitals yellow on cyan", "(A)", 6, 0, 0,
       normal(6, 0) + bracket(0) + "(" + colour("33", 0) + "A" + bracket(0) + ")" + normal(6, 0) +
           kEnd},
      {"small magenta on green", "(a)", 2, 0, 0,
       normal(2, 0) + bracket(0) + "(" + colour("35", 0) + "a" + bracket(0) + ")" + normal(2, 0) +
           kEnd},
      {"no closing bracket", "(abc", 3, 0, 0,
       normal(3, 0) + bracket(0) + "(" + colour("32", 0) + "abc" + kEnd},
      {"runs change class", "(Ab1 c)", 3, 0, 0,
       normal(3, 0) + bracket(0) + "(" + colour("36", 0) + "A" + colour("32", 0) + "b" +
           colour("31", 0) + "1" + " " + colour("32", 0) + "c" + bracket(0) + ")" + normal(3, 0) +
           kEnd},
      {"blank keeps class", "(a b)", 3, 0, 0,
       normal(3, 0) + bracket(0) + "(" + colour("32", 0) + "a b" + bracket(0) + ")" + normal(3, 0) +
           kEnd},
      {"any closing ends any opening", "(a]x", 3, 0, 0,
       normal(3, 0) + bracket(0) + "(" + colour("32", 0) + "a" + bracket(0) + "]" + normal(3, 0) +
           "x" + kEnd},
      {"opening inside is ordinary", "(<a)", 3, 0, 0,
       normal(3, 0) + bracket(0) + "(<" + colour("32", 0) + "a" + bracket(0) + ")" + normal(3, 0) +
           kEnd},
      {"hyphen inside brackets", "(-a)", 3, 0, 0,
       normal(3, 0) + bracket(0) + "(-" + colour("32", 0) + "a" + bracket(0) + ")" + normal(3, 0) +
           kEnd},
      {"closing outside is plain", "a)b", 3, 0, 0, normal(3, 0) + "a)b" + kEnd},
      {"blink", "(Y,N)", 3, 0, 1,
       normal(3, 0) + bracket(0) + "(" + colour("36", 0, true) + "Y" + separator(3, 0) + "," +
           colour("36", 0, true) + "N" + bracket(0) + ")" + normal(3, 0) + kEnd},
      {"background digit", "(x)", 3, 7, 0,
       normal(3, 7) + bracket(7) + "(" + colour("32", 7) + "x" + bracket(7) + ")" + normal(3, 7) +
           kEnd},
  };
  // The case name is printed on failure, because two strings full of escape sequences are hard to
  // tell apart.
  for (const auto& c : cases) EXPECT_EQ(highlight(c.text, c.f, c.b, c.blink), c.result) << c.name;
}

TEST(PrimHighLight, OutGrowsAndKeepsItsTail) {
  const Bytes whole = highlight("(Y)es", 3, 0);
  // Shorter than the result, even empty: it grows to the whole result.
  for (std::size_t room = 0; room <= whole.size(); ++room) {
    // The filler is a character that is not in the result, so any of it left over would show. The
    // last round has exactly the right size.
    Bytes out(room, '#');
    morvane::prim::HIGH_LIGHT("(Y)es", out, 3, 0, 0);
    EXPECT_EQ(out, whole) << room;
  }
  // Longer: the result at the start, the rest as it was.
  Bytes out = Bytes(whole.size(), ' ') + "tail!";
  morvane::prim::HIGH_LIGHT("(Y)es", out, 3, 0, 0);
  // Since the old tail stays, a caller who wants the result alone must pass an out no longer than
  // the result, such as an empty one.
  EXPECT_EQ(out, whole + "tail!");
}

TEST(PrimHighLight, OneCharacterBetweenBracketsIsOverFiftyBytes) {
  // The two normal and two bracket sequences take 12 bytes each, the colour 8, the reset 4 and the
  // text 3: 63 bytes for three visible characters. A buffer sized by the visible text would be far
  // too small.
  EXPECT_GT(highlight("(Y)", 3, 0).size(), 50u);
}

}  // namespace
