// The byte coding between the door and the caller's line: UTF-8 and telnet,
// each alone and together, in their order.
#include "morvane/platform/lines/line_coding.h"

#include <gtest/gtest.h>

namespace {

using morvane::Bytes;
using morvane::platform::LineCoding;
using morvane::platform::LineCodingOptions;

TEST(LineCoding, BothOffPassesEveryByte) {
  LineCoding coding;
  Bytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(coding.to_caller(all), all);
  EXPECT_EQ(coding.from_caller(all), all);
  EXPECT_EQ(coding.take_answers(), "");
  EXPECT_EQ(coding.opening(), "");
}

TEST(LineCoding, Utf8OutLeavesEscapeSequencesAlone) {
  LineCoding coding(LineCodingOptions{false, true});
  // 0x82 e acute, 0xC9 double top-left corner, 0xFF no-break space.
  EXPECT_EQ(coding.to_caller("\x1B[1;33m\x82\xC9\xFF\r\n"),
            "\x1B[1;33m\xC3\xA9\xE2\x95\x94\xC2\xA0\r\n");
}

TEST(LineCoding, Utf8InSplitAtEveryByte) {
  const Bytes raw = "a\xC3\xA9\xE2\x95\x94z";  // a, e acute, corner, z
  for (std::size_t split = 0; split <= raw.size(); ++split) {
    LineCoding coding(LineCodingOptions{false, true});
    Bytes door = coding.from_caller(raw.substr(0, split));
    door += coding.from_caller(raw.substr(split));
    EXPECT_EQ(door, "a\x82\xC9z") << "split at " << split;
  }
}

TEST(LineCoding, TelnetAloneDoublesIacOut) {
  LineCoding coding(LineCodingOptions{true, false});
  EXPECT_EQ(coding.to_caller("\xFF"), "\xFF\xFF");
}

TEST(LineCoding, TelnetThenUtf8OnTheWayIn) {
  // A command in the middle of a UTF-8 character: telnet strips it first,
  // then the two halves of the character meet again.
  const Bytes raw = "\xC3\xFF\xF1\xA9\xFF\xFD\x18!";  // C3, IAC NOP, A9, IAC DO TTYPE, !
  for (std::size_t split = 0; split <= raw.size(); ++split) {
    LineCoding coding(LineCodingOptions{true, true});
    Bytes door = coding.from_caller(raw.substr(0, split));
    door += coding.from_caller(raw.substr(split));
    EXPECT_EQ(door, "\x82!") << "split at " << split;
    EXPECT_EQ(coding.take_answers(), "\xFF\xFC\x18") << "split at " << split;
  }
}

TEST(LineCoding, Utf8ThenTelnetOnTheWayOut) {
  // UTF-8 never holds 0xFF, so with both on nothing is doubled.
  LineCoding coding(LineCodingOptions{true, true});
  EXPECT_EQ(coding.to_caller("\xFF"), "\xC2\xA0");
  EXPECT_EQ(coding.opening(), "\xFF\xFB\x01\xFF\xFB\x03");
}

}  // namespace
