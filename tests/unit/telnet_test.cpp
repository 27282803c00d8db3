// The telnet filter: what the door gets from a telnet caller's bytes, what it
// answers, and the doubling of 0xFF on the way out.
#include "morvane/platform/lines/telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using morvane::Bytes;
using morvane::platform::TelnetFilter;

// Kept as char so that the values fit into the braces of a Bytes without a narrowing conversion.
constexpr char kIac = '\xFF';
constexpr char kDont = '\xFE';
constexpr char kDo = '\xFD';
constexpr char kWont = '\xFC';
constexpr char kWill = '\xFB';
constexpr char kSb = '\xFA';
constexpr char kSe = '\xF0';
constexpr char kEcho = '\x01';
constexpr char kSuppressGoAhead = '\x03';
constexpr char kTerminalType = '\x18';
constexpr char kWindowSize = '\x1F';

// Builds the three-byte form that WILL, WONT, DO and DONT share.
Bytes cmd(char verb, char option) {
  return Bytes{kIac, verb, option};
}

// One row checks both directions at once: a command has to vanish from the data and may still call
// for an answer.
struct FilterCase {
  const char* name;
  Bytes raw;
  Bytes data;     // what the door reads
  Bytes answers;  // what goes back to the caller
};

// Rows with a NUL inside give their length, because a plain literal would end at the NUL. In the
// last row the negotiation separates CR from LF, so they no longer count as a pair and the LF gets
// through. Rows must end on a finished command, since one of the tests expects the filter to be
// back in plain data.
const FilterCase kCases[] = {
    {"plain text passes", "hello, sysop", "hello, sysop", ""},
    {"high bytes outside a command pass", "\xF0\xFA\xFB\xFE\x80", "\xF0\xFA\xFB\xFE\x80", ""},
    {"IAC IAC is one 0xFF", Bytes{'a', kIac, kIac, 'b'}, Bytes{'a', kIac, 'b'}, ""},
    {"CR NUL is CR", Bytes("a\r\0b", 4), "a\rb", ""},
    {"CR LF is CR", "a\r\nb", "a\rb", ""},
    {"CR CR LF is two CRs", "\r\r\n", "\r\r", ""},
    {"CR then a letter", "\rx", "\rx", ""},
    {"a lone LF passes", "a\nb", "a\nb", ""},
    {"a lone NUL is dropped", Bytes("a\0b", 3), "ab", ""},
    {"two-byte commands are dropped", Bytes{'a', kIac, '\xF1', kIac, '\xF6', kIac, '\xF9', 'b'},
     "ab", ""},
    {"IAC and a byte that is no command are dropped", Bytes{kIac, 'A', 'B'}, "B", ""},
    {"WILL of an option we refuse", "x" + cmd(kWill, kWindowSize) + "y", "xy",
     cmd(kDont, kWindowSize)},
    {"DO of an option we refuse", cmd(kDo, kTerminalType), "", cmd(kWont, kTerminalType)},
    {"DO ECHO is agreed", cmd(kDo, kEcho), "", cmd(kWill, kEcho)},
    {"DO ECHO twice is agreed once", cmd(kDo, kEcho) + cmd(kDo, kEcho), "", cmd(kWill, kEcho)},
    {"WILL SUPPRESS-GO-AHEAD is agreed", cmd(kWill, kSuppressGoAhead), "",
     cmd(kDo, kSuppressGoAhead)},
    {"WILL ECHO from the caller is refused", cmd(kWill, kEcho), "", cmd(kDont, kEcho)},
    {"DONT and WONT of an option that is off get no answer",
     cmd(kDont, kTerminalType) + cmd(kWont, kWindowSize), "", ""},
    {"an option switched on and off again", cmd(kDo, kEcho) + cmd(kDont, kEcho), "",
     cmd(kWill, kEcho) + cmd(kWont, kEcho)},
    {"sub-negotiation is dropped",
     "a" + Bytes{kIac, kSb, kWindowSize, 0, 80, 0, 24, kIac, kSe} + "b", "ab", ""},
    {"IAC IAC inside sub-negotiation stays inside",
     Bytes{kIac, kSb, kTerminalType, kIac, kIac, 'v', 't', kIac, kSe} + "ok", "ok", ""},
    {"CR and LF inside sub-negotiation are dropped",
     Bytes{kIac, kSb, kTerminalType, '\r', '\n', kIac, kSe} + "z", "z", ""},
    {"a negotiation ends an unterminated sub-negotiation",
     Bytes{kIac, kSb, kTerminalType, 'x'} + cmd(kWill, kWindowSize) + "q", "q",
     cmd(kDont, kWindowSize)},
    {"a negotiation between CR and LF", "\r" + cmd(kWill, kWindowSize) + "\nk", "\r\nk",
     cmd(kDont, kWindowSize)},
};

struct Result {
  Bytes data;
  Bytes answers;
};

// Feeds one filter in two calls and joins the results, so a command cut in the middle must be
// remembered from one call to the next. The split may be anything from 0 to the length of raw;
// beyond that substr would throw.
Result feed_in_pieces(const Bytes& raw, std::size_t split) {
  TelnetFilter filter;
  Result result;
  result.data = filter.receive(raw.substr(0, split));
  result.answers = filter.take_answers();
  result.data += filter.receive(raw.substr(split));
  result.answers += filter.take_answers();
  return result;
}

TEST(Telnet, FilterTableSplitAtEveryByte) {
  for (const FilterCase& c : kCases) {
    // Includes both ends, where one of the two pieces is empty, so an empty receive must change
    // nothing.
    for (std::size_t split = 0; split <= c.raw.size(); ++split) {
      Result result = feed_in_pieces(c.raw, split);
      EXPECT_EQ(result.data, c.data) << c.name << ", split at " << split;
      EXPECT_EQ(result.answers, c.answers) << c.name << ", split at " << split;
    }
  }
}

TEST(Telnet, FilterTableOneByteAtATime) {
  for (const FilterCase& c : kCases) {
    TelnetFilter filter;
    Bytes data;
    // The answers are not collected until the whole row has gone in, so they have to add up across
    // calls.
    for (char byte : c.raw) data += filter.receive(Bytes(1, byte));
    EXPECT_EQ(data, c.data) << c.name;
    EXPECT_EQ(filter.take_answers(), c.answers) << c.name;
    EXPECT_EQ(filter.state(), TelnetFilter::State::kData) << c.name << " ends back in data";
  }
}

TEST(Telnet, OverlongSubnegotiationIsAbandoned) {
  const std::size_t kept = 88;
  Bytes raw = Bytes{kIac, kSb, kTerminalType} +
              Bytes(morvane::platform::telnet::kSubnegotiationLimit - 1 + kept, 'z') + "ok";
  for (std::size_t split : {std::size_t{0}, std::size_t{3}, std::size_t{300}, raw.size() - 1}) {
    Result result = feed_in_pieces(raw, split);
    // The option byte and limit-1 fillers are counted; the byte past the limit is the
    // last dropped, and the filter is back in data for the rest.
    EXPECT_EQ(result.data, Bytes(kept - 1, 'z') + "ok") << "split at " << split;
  }
}

TEST(Telnet, NoCommandByteReachesTheDoor) {
  // Every command shape, cut at every byte: the door sees only the letters.
  Bytes raw = "A" + cmd(kDo, kTerminalType) + "B" + Bytes{kIac, '\xF1'} + "C" +
              Bytes{kIac, kSb, kWindowSize, 1, 2, kIac, kSe} + "D" + cmd(kWill, kEcho) + "E" +
              cmd(kWont, kEcho) + "F" + cmd(kDont, kEcho) + "G";
  for (std::size_t split = 0; split <= raw.size(); ++split)
    EXPECT_EQ(feed_in_pieces(raw, split).data, "ABCDEFG") << "split at " << split;
}

// offers() records what was offered, so the DO that accepts it is not taken for a new request.
// Once accepted, the option is on, and a later DONT is a real change that gets its WONT.
TEST(Telnet, OffersAreNotAnsweredAgain) {
  TelnetFilter filter;
  EXPECT_EQ(filter.offers(), cmd(kWill, kEcho) + cmd(kWill, kSuppressGoAhead));
  filter.receive(cmd(kDo, kEcho) + cmd(kDo, kSuppressGoAhead));
  EXPECT_EQ(filter.take_answers(), "") << "agreement to our own offer needs no answer";
  filter.receive(cmd(kDont, kEcho));
  EXPECT_EQ(filter.take_answers(), cmd(kWont, kEcho));
}

// Unlike above, the DONT here is the direct reply to an offer. The option was never on, so there
// is nothing to confirm.
TEST(Telnet, RefusedOfferIsDroppedQuietly) {
  TelnetFilter filter;
  filter.offers();
  filter.receive(cmd(kDont, kEcho));
  EXPECT_EQ(filter.take_answers(), "");
}

TEST(Telnet, TwoEndsNeverLoop) {
  // Two filters talking to each other: each sends its offers and asks for
  // options the other refuses; the exchange must fall silent at once.
  TelnetFilter ours;
  TelnetFilter theirs;
  Bytes to_theirs = ours.offers() + cmd(kDo, kWindowSize);
  Bytes to_ours = theirs.offers() + cmd(kWill, kTerminalType) + cmd(kDo, kTerminalType);
  int rounds = 0;
  // In round one each side gets the other's offers and requests and answers them. Round two brings
  // those answers, which change nothing and get no reply, so both queues are empty after two
  // rounds. The limit of 10 keeps a filter that does loop from hanging the test.
  while ((!to_theirs.empty() || !to_ours.empty()) && rounds < 10) {
    EXPECT_EQ(theirs.receive(to_theirs), "");
    EXPECT_EQ(ours.receive(to_ours), "");
    // Both sides have received before either queue is replaced; otherwise bytes not yet delivered
    // would be overwritten.
    to_theirs = ours.take_answers();
    to_ours = theirs.take_answers();
    ++rounds;
  }
  EXPECT_LE(rounds, 2);
}

TEST(Telnet, ResetForgetsHalfACommand) {
  TelnetFilter filter;
  // Leaves the filter inside a sub-negotiation. Without the reset, the a would be taken as the
  // option and the rest dropped as its contents.
  filter.receive(Bytes{kIac, kSb});
  filter.reset();
  EXPECT_EQ(filter.receive("abc"), "abc");
}

TEST(Telnet, EscapeDoublesEveryIac) {
  EXPECT_EQ(morvane::platform::telnet_escape("plain"), "plain");
  EXPECT_EQ(morvane::platform::telnet_escape(Bytes{'a', kIac, 'b'}), (Bytes{'a', kIac, kIac, 'b'}));
  EXPECT_EQ(morvane::platform::telnet_escape(Bytes{kIac, kIac}), Bytes(4, kIac));
  EXPECT_EQ(morvane::platform::telnet_escape(""), "");
}

}  // namespace
