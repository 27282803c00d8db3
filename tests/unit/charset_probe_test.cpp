// The caller's character set found at the start with MORVANE_UTF8=auto: what
// the terminal answers decides, on the fake clock; and who is asked at all.
#include "morvane/toolkit/charset_probe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/test_board.h"

namespace {

const std::string kQuestion = "\r\xc3\xa9\x1b[6n";
const std::string kErase = "\r  \r";

// The busy door's start-up for a caller on COM1 who takes ANSI, with the
// settings given; the terminal sends `answer` back to the door's first write.
struct ProbeRig : morvane::testing_support::StartupRig {
  explicit ProbeRig(const std::map<std::string, std::string>& settings,
                    const std::string& answer = "") {
    board.remote_caller();
    machine.process.settings = settings;
    machine.line.answer_with([this, answer](morvane::BytesView) {
      return machine.line.writes().size() == 1 ? answer : std::string();
    });
    write_board();
  }
};

TEST(CharsetProbe, TheTerminalsAnswerDecides) {
  struct Case {
    const char* title;
    std::string answer;
    bool utf8;
    std::int64_t waited_ms;
    int left_for_the_door;  // caller bytes after the answer, still on the line
  };
  const Case cases[] = {
      {"column 2: UTF-8", "\x1b[1;2R", true, 0, 0},
      {"column 3: each byte a character", "\x1b[24;3R", false, 0, 0},
      {"any other column", "\x1b[5;12R", false, 0, 0},
      {"keys before the answer dropped, keys after it kept", "ab\x1b[5;2Rxy", true, 0, 2},
      {"no answer: the wait's end", "", false, morvane::toolkit::kProbeWaitMs, 0},
      {"an answer cut short", "\x1b[5;2", false, morvane::toolkit::kProbeWaitMs, 0},
      {"no report, though it ends in R", "\x1b[2R", false, morvane::toolkit::kProbeWaitMs, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ProbeRig rig({{"MORVANE_UTF8", "auto"}}, c.answer);
    ASSERT_EQ(rig.initialize(), -1) << rig.screen();
    EXPECT_EQ(rig.machine.line.utf8(), c.utf8);
    EXPECT_EQ(rig.machine.clock.monotonic_ms(), c.waited_ms);
    ASSERT_GE(rig.machine.line.writes().size(), 3u);
    EXPECT_EQ(rig.machine.line.writes()[0], kQuestion);
    EXPECT_EQ(rig.machine.line.writes()[1], kErase);
    EXPECT_EQ(rig.machine.line.waiting(), c.left_for_the_door);
  }
}

// Only a caller on the line who takes ANSI is asked, and only with
// MORVANE_UTF8=auto; MORVANE_UTF8=1 codes UTF-8 from the start.
TEST(CharsetProbe, WhoIsAsked) {
  struct Case {
    const char* title;
    std::string setting;
    const char* graphics;
    bool local;
    bool asked;
  };
  const Case cases[] = {
      {"auto, ANSI", "auto", "Y", false, true},
      {"auto, plain text", "auto", "N", false, false},
      {"auto, a local caller", "auto", "Y", true, false},
      {"1", "1", "Y", false, false},
      {"no setting", "", "Y", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::map<std::string, std::string> settings;
    if (!c.setting.empty()) settings["MORVANE_UTF8"] = c.setting;
    ProbeRig rig(settings, "\x1b[1;2R");
    rig.board.drop.graphics = c.graphics;
    if (c.local) {
      rig.board.drop.connect = "Local";
      rig.board.drop.comm_port = "0";
    }
    rig.write_board();
    ASSERT_EQ(rig.initialize(), -1) << rig.screen();
    const bool asked =
        !rig.machine.line.writes().empty() && rig.machine.line.writes()[0] == kQuestion;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(rig.machine.line.sent().find("\x1b[6n") != std::string::npos, c.asked);
  }
}

}  // namespace
