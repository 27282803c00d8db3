/*
 * Checks that terminal byte sequences turn into the bytes a DOS program would read for the same
 * keys, over a clock that moves only when a test moves it. One table of typed bytes and expected
 * keys is run twice: fed whole, and cut at each byte boundary, since a terminal line may deliver a
 * sequence in fragments. Both paths feed the decoder, advance the clock by the Esc time-out and
 * then drain it. The later tests drive the decoder by hand where the moment of a byte or a read
 * changes the outcome.
 */
#include "morvane/platform/keyboard/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/testing/fake_clock.h"

namespace {

using morvane::platform::KeyDecoder;
using morvane::testing::FakeClock;
namespace scan = morvane::platform::scan;

// The names keep the PC's scan codes, the numbers DOS gives a program.
static_assert(scan::kAltQ == 16 && scan::kAltW == 17 && scan::kAltE == 18 && scan::kAltR == 19 &&
              scan::kAltT == 20 && scan::kAltY == 21 && scan::kAltU == 22 && scan::kAltI == 23 &&
              scan::kAltO == 24 && scan::kAltP == 25);
// The numbers run on within a keyboard row but jump between rows, from 25 to 30 and from 38 to 44,
// so one base plus an offset cannot cover the alphabet.
static_assert(scan::kAltA == 30 && scan::kAltS == 31 && scan::kAltD == 32 && scan::kAltF == 33 &&
              scan::kAltG == 34 && scan::kAltH == 35 && scan::kAltJ == 36 && scan::kAltK == 37 &&
              scan::kAltL == 38);
static_assert(scan::kAltZ == 44 && scan::kAltX == 45 && scan::kAltC == 46 && scan::kAltV == 47 &&
              scan::kAltB == 48 && scan::kAltN == 49 && scan::kAltM == 50);
static_assert(scan::kF1 == 59 && scan::kF2 == 60 && scan::kF3 == 61 && scan::kF4 == 62 &&
              scan::kF5 == 63 && scan::kF6 == 64 && scan::kF7 == 65 && scan::kF8 == 66 &&
              scan::kF9 == 67 && scan::kF10 == 68);
// 74, 76 and 78 are skipped, so these cannot be counted up from Home either.
static_assert(scan::kHome == 71 && scan::kUp == 72 && scan::kPgUp == 73 && scan::kLeft == 75 &&
              scan::kRight == 77 && scan::kEnd == 79 && scan::kDown == 80 && scan::kPgDn == 81);

// The DOS bytes of an extended key.
std::string ext(int scan_code) {
  // The zero needs the count form: a string built from the literal "\0" would be empty. ext(72)
  // gives the two bytes 0 and 72.
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

// Each letter typed with Alt held: ESC, then the letter.
std::string alt(const std::string& letters) {
  std::string out;
  // The std::string is needed, as adding a char to a bare literal would move a pointer instead of
  // joining text. alt("qw") gives ESC q ESC w.
  for (char letter : letters) out += std::string("\x1b") + letter;
  return out;
}

// Drains the decoder as a program would, asking before each read. An extended key adds two
// characters to the result, its zero included, so results must be compared as std::string and not
// as C strings.
std::string take(KeyDecoder& decoder) {
  std::string out;
  while (decoder.key_waiting()) out += static_cast<char>(decoder.read_byte());
  return out;
}

// Feeds `typed` at once, then lets the Esc time-out pass.
std::string decode(const std::string& typed) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  decoder.feed(typed);
  // Without this step a trailing Esc would still be held back and the "lone Esc" case would come
  // out empty. Exactly the time-out is enough; it need not be exceeded.
  clock.advance_ms(KeyDecoder::kEscapeTimeoutMs);
  return take(decoder);
}

// Feeds `typed` in pieces cut at the given places, no time passing between.
std::string decode_in_pieces(const std::string& typed, const std::vector<std::size_t>& cuts) {
  // `cuts` must rise and stay within `typed`: a smaller cut after a larger one would make cut -
  // start wrap round. For ESC [ A with cuts 1 and 2 the pieces are ESC, [ and A, the last one fed
  // after the loop.
  FakeClock clock;
  KeyDecoder decoder(clock);
  std::string out;
  std::size_t start = 0;
  for (std::size_t cut : cuts) {
    decoder.feed(std::string_view(typed).substr(start, cut - start));
    out += take(decoder);  // reading between pieces must not change anything
    start = cut;
  }
  decoder.feed(std::string_view(typed).substr(start));
  clock.advance_ms(KeyDecoder::kEscapeTimeoutMs);
  return out + take(decoder);
}

// `typed` and `keys` are std::string because both may hold zero bytes; `name` only labels a
// failure.
struct Case {
  const char* name;
  std::string typed;
  std::string keys;
};

const std::vector<Case>& cases() {
  // Some literals are split, as in "a\xc3" "b", because a hex escape takes in each hex digit after
  // it and would swallow the b. Neighbouring cases mark the limits: ESC O is Alt-O only when
  // nothing follows in time, while ESC O x is an unknown sequence and vanishes whole. An over-long
  // sequence must be swallowed up to its final byte, or its remaining digits would appear as typed
  // keys.
  static const std::vector<Case> table = {
      {"plain letters", "abc", "abc"},
      {"up, normal mode", "\x1b[A", ext(scan::kUp)},
      {"down", "\x1b[B", ext(scan::kDown)},
      {"right", "\x1b[C", ext(scan::kRight)},
      {"left", "\x1b[D", ext(scan::kLeft)},
      {"up, application mode", "\x1bOA", ext(scan::kUp)},
      {"down, application mode", "\x1bOB", ext(scan::kDown)},
      {"right, application mode", "\x1bOC", ext(scan::kRight)},
      {"left, application mode", "\x1bOD", ext(scan::kLeft)},
      {"home", "\x1b[H", ext(scan::kHome)},
      {"end", "\x1b[F", ext(scan::kEnd)},
      {"home, application mode", "\x1bOH", ext(scan::kHome)},
      {"end, application mode", "\x1bOF", ext(scan::kEnd)},
      {"home 1~", "\x1b[1~", ext(scan::kHome)},
      {"end 4~", "\x1b[4~", ext(scan::kEnd)},
      {"home 7~", "\x1b[7~", ext(scan::kHome)},
      {"end 8~", "\x1b[8~", ext(scan::kEnd)},
      {"page up", "\x1b[5~", ext(scan::kPgUp)},
      {"page down", "\x1b[6~", ext(scan::kPgDn)},
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS",
       ext(scan::kF1) + ext(scan::kF2) + ext(scan::kF3) + ext(scan::kF4)},
      {"F1-F5 tilde", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       ext(scan::kF1) + ext(scan::kF2) + ext(scan::kF3) + ext(scan::kF4) + ext(scan::kF5)},
      {"F6-F10 tilde", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       ext(scan::kF6) + ext(scan::kF7) + ext(scan::kF8) + ext(scan::kF9) + ext(scan::kF10)},
      {"F1-F5 Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       ext(scan::kF1) + ext(scan::kF2) + ext(scan::kF3) + ext(scan::kF4) + ext(scan::kF5)},
      {"Ctrl-Up, modifier left out", "\x1b[1;5A", ext(scan::kUp)},
      {"Alt-PgUp, modifier left out", "\x1b[5;3~", ext(scan::kPgUp)},
      {"Shift-F1, modifier left out", "\x1b[1;2P", ext(scan::kF1)},
      {"Ctrl-F5, modifier left out", "\x1b[15;5~", ext(scan::kF5)},
      {"SS3 with a modifier", "\x1bO5P", ext(scan::kF1)},
      {"Alt-X", "\x1bx", ext(scan::kAltX)},
      {"Alt-N", "\x1bn", ext(scan::kAltN)},
      {"Alt with a capital letter", "\x1bX", ext(scan::kAltX)},
      {"Alt top row", alt("qwertyuiop"),
       ext(scan::kAltQ) + ext(scan::kAltW) + ext(scan::kAltE) + ext(scan::kAltR) +
           ext(scan::kAltT) + ext(scan::kAltY) + ext(scan::kAltU) + ext(scan::kAltI) +
           ext(scan::kAltO) + ext(scan::kAltP)},
      {"Alt middle row", alt("asdfghjkl"),
       ext(scan::kAltA) + ext(scan::kAltS) + ext(scan::kAltD) + ext(scan::kAltF) +
           ext(scan::kAltG) + ext(scan::kAltH) + ext(scan::kAltJ) + ext(scan::kAltK) +
           ext(scan::kAltL)},
      {"Alt bottom row", alt("zxcvbnm"),
       ext(scan::kAltZ) + ext(scan::kAltX) + ext(scan::kAltC) + ext(scan::kAltV) +
           ext(scan::kAltB) + ext(scan::kAltN) + ext(scan::kAltM)},
      {"Enter as CR", "\r", "\r"},
      {"Enter as LF", "\n", "\r"},
      {"Backspace as DEL", "\x7f", "\b"},
      {"Backspace as BS", "\b", "\b"},
      {"tab and control keys pass", "\t\x01\x1a", "\t\x01\x1a"},
      {"NUL is dropped", std::string("a\0b", 3), "ab"},
      {"UTF-8 box corner", "\xe2\x95\x94", "\xc9"},
      {"UTF-8 accented letters", "\xc3\xa9\xc3\xbc", "\x82\x81"},
      {"UTF-8 capitals and Greek", "\xc3\x9c\xc3\xaf\xc3\x87\xce\xb1", "\x9a\x8b\x80\xe0"},
      {"UTF-8 without a code page byte dropped",
       "a\xe2\x82\xac"
       "b",
       "ab"},
      {"a broken UTF-8 letter dropped",
       "a\xc3"
       "b\x9c"
       "c",
       "abc"},
      {"a lone Esc at the end", "\x1b", "\x1b"},
      {"Esc twice", "\x1b\x1b", "\x1b\x1b"},
      {"Esc then Enter", "\x1b\r", "\x1b\r"},
      {"Esc then a UTF-8 letter", "\x1b\xc3\xa9", "\x1b\x82"},
      {"ESC O alone is Alt-O", "\x1bO", ext(scan::kAltO)},
      {"keys around a sequence", "a\x1b[Ab", "a" + ext(scan::kUp) + "b"},
      {"unknown tilde number dropped", "\x1b[3~x", "x"},
      {"unknown final dropped", "\x1b[Zx", "x"},
      {"unknown SS3 final dropped", "\x1bOxy", "y"},
      {"private marker dropped", "\x1b[?1;2cx", "x"},
      {"intermediate dropped", "\x1b[1 qx", "x"},
      {"too many numbers dropped", "\x1b[1;1;1;1;1Ax", "x"},
      {"number too large dropped", "\x1b[99999~x", "x"},
      {"number before a letter dropped", "\x1b[2Ax", "x"},
      {"Alt with a digit dropped", alt("1") + "x", "x"},
      {"bracketed paste marker dropped", "\x1b[200~hi\x1b[201~", "hi"},
      {"over-long sequence dropped whole", "\x1b[" + std::string(30, '1') + "~x", "x"},
      {"over-long with signs dropped whole", "\x1b[" + std::string(40, ';') + "Ax", "x"},
      {"sequence cut by Enter", "\x1b[1\rx", "\rx"},
      {"sequence cut by a new one", "\x1b[1\x1b[B", ext(scan::kDown)},
      {"sequence cut by a UTF-8 letter", "\x1b[\xc3\xa9", "\x82"},
      {"unfinished sequence at the end dropped", "\x1b[1;5", ""},
  };
  return table;
}

TEST(KeyDecoder, SequencesGiveDosKeys) {
  for (const Case& c : cases()) EXPECT_EQ(decode(c.typed), c.keys) << c.name;
}

TEST(KeyDecoder, SplitAtEveryByteGivesTheSameKeys) {
  for (const Case& c : cases()) {
    // Starting at 1 and stopping before the size keeps both pieces non-empty. A one-byte case gets
    // no cut here, and below it is simply fed whole.
    for (std::size_t cut = 1; cut < c.typed.size(); ++cut)
      EXPECT_EQ(decode_in_pieces(c.typed, {cut}), c.keys) << c.name << ", cut at " << cut;
    std::vector<std::size_t> every;
    for (std::size_t cut = 1; cut < c.typed.size(); ++cut) every.push_back(cut);
    EXPECT_EQ(decode_in_pieces(c.typed, every), c.keys) << c.name << ", byte by byte";
  }
}

TEST(KeyDecoder, LoneEscWaitsForItsTimeOut) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  // -1 means nothing is pending, so there is no time-out to wait for.
  EXPECT_EQ(decoder.ms_until_escape_timeout(), -1);
  decoder.feed("\x1b");
  EXPECT_FALSE(decoder.key_waiting());
  EXPECT_EQ(decoder.ms_until_escape_timeout(), KeyDecoder::kEscapeTimeoutMs);
  // One millisecond short: the Esc may still become the start of a sequence, and asking
  // key_waiting() must not settle it early.
  clock.advance_ms(KeyDecoder::kEscapeTimeoutMs - 1);
  EXPECT_FALSE(decoder.key_waiting());
  EXPECT_EQ(decoder.ms_until_escape_timeout(), 1);
  clock.advance_ms(1);
  // 0 differs from -1: the time is up and a key is there to be fetched now.
  EXPECT_EQ(decoder.ms_until_escape_timeout(), 0);
  ASSERT_TRUE(decoder.key_waiting());
  EXPECT_EQ(decoder.read_byte(), 27);
  EXPECT_FALSE(decoder.key_waiting());
  EXPECT_EQ(decoder.ms_until_escape_timeout(), -1);
}

TEST(KeyDecoder, EscThenLetterAfterTheTimeOutIsTwoKeys) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  decoder.feed("\x1b");
  // Nothing asks key_waiting() between the two feeds, so feed() has to notice the expired time
  // itself. Otherwise ESC and x would join into Alt-X, the bytes 0 and 45.
  clock.advance_ms(KeyDecoder::kEscapeTimeoutMs);
  decoder.feed("x");  // the Esc is settled before the letter is read
  EXPECT_EQ(take(decoder), "\x1bx");
}

TEST(KeyDecoder, SequenceSlowerThanTheTimeOutFallsApart) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  decoder.feed("\x1b[");
  // Unlike a lone Esc, which becomes a key when its time is up, a sequence already begun yields
  // nothing.
  clock.advance_ms(KeyDecoder::kEscapeTimeoutMs);
  decoder.feed("A");
  EXPECT_EQ(take(decoder), "A");  // ESC [ was dropped; the A is a key of its own
}

TEST(KeyDecoder, TimeOutCountsFromTheLastByte) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  decoder.feed("\x1b[1");
  clock.advance_ms(KeyDecoder::kEscapeTimeoutMs - 10);
  decoder.feed("5");
  // Counted from the ESC, the two waits come to twice the time-out less 20 ms. Counted from the
  // "5", they leave the 10 ms expected below, and the "~" still completes ESC [ 1 5 ~ as F5.
  clock.advance_ms(KeyDecoder::kEscapeTimeoutMs - 10);
  EXPECT_EQ(decoder.ms_until_escape_timeout(), 10);
  decoder.feed("~");
  EXPECT_EQ(take(decoder), ext(scan::kF5));
}

TEST(KeyDecoder, ExtendedKeyComesAsZeroThenScanCode) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  decoder.feed("\x1b[21~");
  ASSERT_TRUE(decoder.key_waiting());
  EXPECT_EQ(decoder.read_byte(), 0);
  // The scan code must be ready at once, with no time passing, since a program that has read the
  // zero goes straight on to the second byte. The zero is unambiguous because a typed NUL is
  // dropped.
  ASSERT_TRUE(decoder.key_waiting());
  EXPECT_EQ(decoder.read_byte(), 68);
  EXPECT_FALSE(decoder.key_waiting());
}

TEST(KeyDecoder, ClearDropsPendingAndDecodedKeys) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  // Leaves both kinds of state behind: a and b already decoded, ESC [ still unfinished.
  decoder.feed("ab\x1b[");
  decoder.clear();
  EXPECT_FALSE(decoder.keys_buffered());
  EXPECT_EQ(decoder.ms_until_escape_timeout(), -1);
  // Shows that the unfinished part went too: had ESC [ survived, this A would complete it and give
  // Up, the bytes 0 and 72.
  decoder.feed("A");
  EXPECT_EQ(take(decoder), "A");
}

}  // namespace
