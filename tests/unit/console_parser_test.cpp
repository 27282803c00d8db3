#include "morvane/platform/console/console_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using morvane::platform::ConsoleParser;

// Kept apart from the text after it because a hex escape takes in every hex digit that follows: in
// one literal, the c, A and B of "cAB" would become part of the escape.
const std::string kEsc = "\x1b";

std::string control_name(std::uint8_t byte) {
  const std::pair<std::uint8_t, const char*> names[] = {
      {0x07, "<BEL>"}, {0x08, "<BS>"}, {0x09, "<HT>"}, {0x0A, "<LF>"}, {0x0D, "<CR>"}};
  for (const auto& [code, name] : names) {
    if (code == byte) return name;
  }
  // A byte outside the five should never be executed; if one is, this mark makes the comparison
  // fail.
  return "<?>";
}

// The actions the parser hands on, written out: a printed byte as itself, an
// executed control byte by name (<CR>), a dispatched sequence in braces with
// its parameters as they arrived ({1;;32m}; an omitted one is empty).
class Recorder final : public morvane::platform::ConsoleActions {
 public:
  void print(std::uint8_t byte) override { text += static_cast<char>(byte); }
  void execute(std::uint8_t control) override { text += control_name(control); }
  void dispatch(std::uint8_t final_byte,
                const morvane::platform::SequenceParameters& parameters) override {
    text += "{";
    for (std::size_t index = 0; index < parameters.count; ++index) {
      if (index > 0) text += ";";
      if (parameters.values[index] != morvane::platform::SequenceParameters::kOmitted) {
        text += std::to_string(parameters.values[index]);
      }
    }
    text += static_cast<char>(final_byte);
    text += "}";
  }
  std::string text;
};

// The recorder is new for each call but the parser is the caller's. A sequence left open by one
// write can thus be finished by the next, and the result holds only the actions of this write.
std::string actions(ConsoleParser& parser, const std::string& bytes) {
  Recorder recorder;
  parser.write(bytes, recorder);
  return recorder.text;
}

struct Case {
  const char* name;
  std::string bytes;
  std::string actions;
  // Cases that give no state expect the parser to be back in Ground.
  ConsoleParser::State state = ConsoleParser::State::Ground;
};

// A new parser for each case keeps an unfinished sequence from running into the next one.
void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    ConsoleParser parser;
    EXPECT_EQ(actions(parser, c->bytes), c->actions) << c->name;
    EXPECT_EQ(parser.state(), c->state) << c->name;
  }
}

// Takes the length from the array itself, so cases can be added without keeping a count.
template <std::size_t N>
void check(const Case (&cases)[N]) {
  check(cases, cases + N);
}

// Control bytes other than the five are printed like letters. The strings need their length of 13
// because they start with a zero byte.
TEST(ConsoleParser, GroundPrintsEveryByteButFiveControlsAndEsc) {
  const Case cases[] = {
      {"text", "Hello", "Hello"},
      {"the five controls", "\a\b\t\n\r", "<BEL><BS><HT><LF><CR>"},
      {"other controls and high bytes print",
       std::string("\x00\x01\x0b\x0c\x0e\x1a\x1c\x1f\x7f\x80\xb0\xdb\xff", 13),
       std::string("\x00\x01\x0b\x0c\x0e\x1a\x1c\x1f\x7f\x80\xb0\xdb\xff", 13)},
  };
  check(cases);
}

// A separator always makes room for another parameter: ";" is two omitted ones and "5;" is 5 and
// an omitted one. Too large a number is held at 9999 without harming the 5 after it.
TEST(ConsoleParser, SequencesDispatchWithTheirParameters) {
  const Case cases[] = {
      {"no parameter", kEsc + "[m", "{m}"},
      {"one", kEsc + "[31m", "{31m}"},
      {"several", kEsc + "[0;1;5;33;40m", "{0;1;5;33;40m}"},
      {"empty parameters", kEsc + "[;m", "{;m}"},
      {"an empty middle one", kEsc + "[1;;32m", "{1;;32m}"},
      {"an empty first one", kEsc + "[;20H", "{;20H}"},
      {"a trailing separator", kEsc + "[5;H", "{5;H}"},
      {"leading zeros", kEsc + "[007A", "{7A}"},
      {"numbers stop at 9999", kEsc + "[123456789;5f", "{9999;5f}"},
      {"unknown final bytes are handed on", kEsc + "[6n" + kEsc + "[5Z", "{6n}{5Z}"},
      {"text around", "a" + kEsc + "[2Jb", "a{2J}b"},
      {"an unfinished sequence waits", kEsc + "[12", "", ConsoleParser::State::Sequence},
  };
  check(cases);
}

// A sequence that comes again (the colour of every echoed key) acts as it did
// the first time, whatever came between and whatever follows it.
TEST(ConsoleParser, ASequenceAgainActsAsTheFirstTime) {
  const std::string cyan = kEsc + "[0;1;36m";
  const Case cases[] = {
      {"again and again", cyan + "a" + cyan + "b" + cyan + cyan + "\r",
       "{0;1;36m}a{0;1;36m}b{0;1;36m}{0;1;36m}<CR>"},
      {"another between", cyan + kEsc + "[31m" + cyan, "{0;1;36m}{31m}{0;1;36m}"},
      {"a longer one that starts alike", kEsc + "[1m" + kEsc + "[1;5m" + kEsc + "[1m",
       "{1m}{1;5m}{1m}"},
      {"one cut short by a control byte", kEsc + "[31m" + kEsc + "[31\rx", "{31m}<CR>x"},
      {"one left unfinished", cyan + kEsc + "[0;1;3", "{0;1;36m}", ConsoleParser::State::Sequence},
      {"an ignored one, again", kEsc + "[?25l" + kEsc + "[?25lx", "x"},
      {"after an ignored one", cyan + kEsc + "[?1m" + cyan, "{0;1;36m}{0;1;36m}"},
      {"an escape that is no sequence", cyan + kEsc + "X" + cyan, "{0;1;36m}{0;1;36m}"},
  };
  check(cases);
}

// The byte after ESC is lost whatever it is: a return is not executed, and a second ESC starts
// nothing, so the "[31m" behind it prints as text.
TEST(ConsoleParser, EscapeNotFollowedByBracketIsDroppedWithItsByte) {
  const Case cases[] = {
      {"a letter", kEsc + "XAB", "AB"},
      {"reset", kEsc + "cAB", "AB"},
      {"a control", kEsc + "\rAB", "AB"},
      {"the second ESC went with the first", kEsc + kEsc + "[31mAB", "[31mAB"},
      {"a trailing ESC waits and shows nothing", "A" + kEsc, "A", ConsoleParser::State::Escape},
  };
  check(cases);
}

// These are read to their final byte and then dropped, so only the X appears. The 31 in "[?1;31m"
// must not arrive as a colour.
TEST(ConsoleParser, PrivateAndIntermediateSequencesAreIgnored) {
  const Case cases[] = {
      {"hide cursor", kEsc + "[?25lX", "X"}, {"show cursor", kEsc + "[?25hX", "X"},
      {"wrap mode", kEsc + "[?7hX", "X"},    {"'=' marker", kEsc + "[=7hX", "X"},
      {"intermediate", kEsc + "[1 qX", "X"}, {"sub-parameter", kEsc + "[3:4mX", "X"},
      {"'>' marker", kEsc + "[>cX", "X"},    {"private colour", kEsc + "[?1;31mX", "X"},
  };
  check(cases);
}

// The digits read so far are lost, but the byte that broke the sequence is treated as it would be
// in Ground: executed, printed, or taken as the start of a new sequence.
TEST(ConsoleParser, ByteThatCannotBeInASequenceDropsItAndActs) {
  const Case cases[] = {
      {"controls", kEsc + "[31\r\nX", "<CR><LF>X"},
      {"a high byte", kEsc + "[1;\xb0X", "\xb0X"},
      {"DEL", kEsc + "[31\x7fX", "\x7fX"},
      {"ESC starts afresh", kEsc + "[31" + kEsc + "[32mX", "{32m}X"},
  };
  check(cases);
}

// The longest sequence taken is 64 bytes, ESC and final byte included.
TEST(ConsoleParser, OverlongSequenceIsDroppedWhole) {
  // ESC, '[', 59 zeros and "31m" make 64 bytes, and one more zero is too many although the number
  // is still 31. The rest is then swallowed up to a final byte or an ESC, so of "HELLO" the H is
  // eaten and "ELLO" prints.
  const Case cases[] = {
      {"64 bytes act", kEsc + "[" + std::string(59, '0') + "31mX", "{31m}X"},
      {"65 bytes are dropped", kEsc + "[" + std::string(60, '0') + "31mX", "X"},
      {"long run of parameters", kEsc + "[" + std::string(500, '1') + "mX", "X"},
      {"long run of separators", kEsc + "[" + std::string(300, ';') + "HX", "X"},
      {"private marker and digits", kEsc + "[?" + std::string(200, '9') + "lX", "X"},
      {"the first letter ends it", kEsc + "[" + std::string(100, '2') + "HELLO", "ELLO"},
      {"ESC ends it too", kEsc + "[" + std::string(100, '2') + kEsc + "[1mX", "{1m}X"},
      {"still eating", kEsc + "[" + std::string(100, '2'), "", ConsoleParser::State::Overlong},
  };
  check(cases);
}

// All of these stay under 64 bytes, so it is the count that limits them. As the 17th parameter the
// 31 is lost, but the sequence is still dispatched with the first 16.
TEST(ConsoleParser, ParametersBeyondTheSixteenthAreIgnored) {
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "0;";
  // Thirteen times "0;" and a last "0" are 27 characters. With 4 and 6 in front, these fourteen
  // fill the 16 places.
  const std::string fourteen_kept = fifteen.substr(0, 27);  // "0;0;...;0", fourteen zeros
  const Case cases[] = {
      {"31 is the 16th", kEsc + "[" + fifteen + "31mX", "{" + fifteen + "31m}X"},
      {"31 is the 17th", kEsc + "[" + fifteen + "0;31mX", "{" + fifteen + "0m}X"},
      {"a position", kEsc + "[4;6;" + fifteen + "1H", "{4;6;" + fourteen_kept + "H}"},
  };
  check(cases);
}

TEST(ConsoleParser, SplitAtEveryByteGivesTheSameActions) {
  std::string stream = kEsc + "[2J" + kEsc + "[0;1;33;40mWelcome\r\n\a\t" + kEsc + "[?25l";
  stream += kEsc + "[" + std::string(70, '7') + "m\xb0\xdb" + kEsc + "X" + kEsc + "[31\r";
  stream += kEsc + "[;H" + kEsc + "[3B" + kEsc + "[12;1;;4mEnd";
  stream += kEsc + "[0;1;36ma" + kEsc + "[0;1;36mb" + kEsc + "[0;1;36m" + kEsc + "[3B" + kEsc;
  ConsoleParser whole;
  const std::string want = actions(whole, stream);
  for (std::size_t split = 0; split <= stream.size(); ++split) {
    ConsoleParser parser;
    std::string got = actions(parser, stream.substr(0, split));
    got += actions(parser, stream.substr(split));
    ASSERT_EQ(got, want) << "split at " << split;
    ASSERT_EQ(parser.state(), whole.state()) << "split at " << split;
  }
}

}  // namespace
