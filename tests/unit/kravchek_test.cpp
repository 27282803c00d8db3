// KRAVCHEK in-process, over the fake process and flag: the paths the real
// binary cannot be pushed down on demand (standard output failing part way,
// another node taking the flag between the look and the set, the cursor shape
// left behind) and the command tail as the process hands it over.
#include "flagutil/kravchek.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "morvane/platform/failure.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/testing/fake_process.h"
#include "morvane/testing/fake_shared_flag.h"

namespace {

using morvane::testing::exit_code_of;

const std::string kOpening = "\x1b[0m \r\n";
const std::string kClosing = "\x1b[0m";
const std::string kShowsOn =
    "\x1b[0;1;37;40mThe Tracking Flag Is Currently \x1b[0;5;32;40m O N !\r\n";
const std::string kShowsOff =
    "\x1b[0;1;37;40mThe Tracking Flag Is Currently \x1b[0;5;31;40m O F F !\r\n";
const std::string kMissing = "\x1b[0;1;37;40mInput Parameter(s) Missing - Aborting\r\n";
const std::string kInvalid = "\x1b[0;1;37;40mInvalid Parameters Passed - Aborting\r\n";

std::string unexpected(const std::string& number) {
  return "\x1b[0;1;37;40mUnExpected Error Code: " + number + " in line  0\r\n";
}

// A flag that can fail when touched, or lose to another node at the set.
class ScriptedFlag : public morvane::testing::FakeSharedFlag {
 public:
  std::optional<int> failure;    // every access fails with this number
  bool taken_meanwhile = false;  // another node sets it just before our set
  int accesses = 0;

  std::uint8_t read() override {
    touch();
    return FakeSharedFlag::read();
  }
  void write(std::uint8_t value) override {
    touch();
    FakeSharedFlag::write(value);
  }
  bool set_if_clear(std::uint8_t value) override {
    touch();
    if (taken_meanwhile) FakeSharedFlag::write(255);
    return FakeSharedFlag::set_if_clear(value);
  }

 private:
  void touch() {
    ++accesses;
    if (failure) throw morvane::platform::Failure(*failure, "scripted");
  }
};

// Standard output that fails on its n-th write (1-based), in a chosen way.
enum class Breakage { Failure, OutOfMemory, Other };

class BreakingProcess : public morvane::testing::FakeProcess {
 public:
  int fail_at = 0;
  bool keeps_failing = false;  // every write from the n-th on fails
  Breakage breakage = Breakage::Failure;
  int writes = 0;

  void write_standard_output(morvane::BytesView bytes) override {
    ++writes;
    if (writes == fail_at || (keeps_failing && fail_at > 0 && writes > fail_at)) {
      switch (breakage) {
        case Breakage::Failure:
          throw morvane::platform::Failure(morvane::platform::failure::kDeviceIo, "stdout");
        case Breakage::OutOfMemory: throw std::bad_alloc();
        case Breakage::Other: throw std::logic_error("broken");
      }
    }
    FakeProcess::write_standard_output(bytes);
  }
};

struct Result {
  std::string output;
  int exit_code;
  std::uint8_t flag;
};

Result run(BreakingProcess& process, ScriptedFlag& flag) {
  morvane::platform::VirtualScreen screen;
  int code = exit_code_of([&] { morvane::flagutil::KRAVCHEK_MAIN(process, flag, screen); });
  return {process.standard_output, code, flag.FakeSharedFlag::read()};
}

Result run_tail(const std::string& tail, std::uint8_t before) {
  BreakingProcess process;
  process.tail = tail;
  ScriptedFlag flag;
  flag.FakeSharedFlag::write(before);
  return run(process, flag);
}

// The tail as the process keeps it: usually one leading blank, but any
// number, or none, must do.
TEST(Kravchek, CommandTailAsHandedOver) {
  struct Case {
    const char* tail;
    std::uint8_t before;
    std::string shown;
    int exit_code;
    std::uint8_t after;
  };
  const Case cases[] = {
      {"", 255, kMissing, 16, 255},           {" ", 255, kMissing, 16, 255},
      {"      ", 0, kMissing, 16, 0},         {"FLAGON", 0, "", 0, 255},
      {"         flagon", 0, "", 0, 255},     {" FlagOn  now  ", 0, "", 0, 255},
      {" FLAGON\r", 0, kInvalid, 16, 0},      {" DISPLAY", 3, kShowsOn, 0, 3},
      {" display ", 0, kShowsOff, 0, 0},      {" flagoff", 200, "", 0, 0},
      {" \tFLAGOFF", 200, kInvalid, 16, 200}, {" FLAG ON", 0, kInvalid, 16, 0},
      {" ZDISPLAY", 0, kInvalid, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("tail '") + c.tail + "'");
    Result result = run_tail(c.tail, c.before);
    EXPECT_EQ(result.output, kOpening + c.shown + kClosing);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.flag, c.after);
  }
}

// Only a keyword that needs the flag touches it, so a mistyped command line
// never creates a flag on the machine.
TEST(Kravchek, FlagIsTouchedOnlyForItsKeywords) {
  for (const char* tail : {"", " FLAGONX", " 1"}) {
    BreakingProcess process;
    process.tail = tail;
    ScriptedFlag flag;
    run(process, flag);
    EXPECT_EQ(flag.accesses, 0) << tail;
  }
}

TEST(Kravchek, UnreachableFlagReportsItsNumberAndChangesNothing) {
  for (const char* tail : {" DISPLAY", " FLAGON", " FLAGOFF"}) {
    SCOPED_TRACE(tail);
    BreakingProcess process;
    process.tail = tail;
    ScriptedFlag flag;
    flag.FakeSharedFlag::write(9);
    flag.failure = morvane::platform::failure::kSharedMemory;
    Result result = run(process, flag);
    EXPECT_EQ(result.output, kOpening + unexpected(" 90") + kClosing);
    EXPECT_EQ(result.exit_code, 16);
    EXPECT_EQ(result.flag, 9);
  }
}

TEST(Kravchek, NegativeFailureNumberHasItsSign) {
  BreakingProcess process;
  process.tail = " FLAGON";
  ScriptedFlag flag;
  flag.failure = -3;
  EXPECT_EQ(run(process, flag).output, kOpening + unexpected("-3") + kClosing);
}

// Another node sets the flag between this run's look and its set: this run
// loses, quietly, exactly as if the flag had been on from the start.
TEST(Kravchek, FlagonLosingTheRaceGivesSixteen) {
  BreakingProcess process;
  process.tail = " FLAGON";
  ScriptedFlag flag;
  flag.taken_meanwhile = true;
  Result result = run(process, flag);
  EXPECT_EQ(result.output, kOpening + kClosing);
  EXPECT_EQ(result.exit_code, 16);
  EXPECT_EQ(result.flag, 255);
}

// Standard output failing at any write: the handler reports what it still
// can, the exit code is 16 and the flag is as it was before the run.
TEST(Kravchek, OutputFailingAtEveryWriteLeavesTheFlagAlone) {
  struct Breaking {
    Breakage breakage;
    std::string number;
  };
  const Breaking ways[] = {
      {Breakage::Failure, " 57"}, {Breakage::OutOfMemory, " 7"}, {Breakage::Other, " 51"}};
  for (const char* tail : {" DISPLAY", " FLAGON", " FLAGOFF", " NOPE", ""}) {
    for (std::uint8_t before : {std::uint8_t{0}, std::uint8_t{255}}) {
      for (const Breaking& way : ways) {
        // A run writes two or three times: opening, perhaps a line, closing.
        for (int fail_at = 1; fail_at <= 3; ++fail_at) {
          SCOPED_TRACE(std::string(tail) + " flag " + std::to_string(before) + " write " +
                       std::to_string(fail_at) + " number" + way.number);
          BreakingProcess clean;
          clean.tail = tail;
          ScriptedFlag untouched;
          untouched.FakeSharedFlag::write(before);
          run(clean, untouched);
          if (fail_at > clean.writes) continue;

          BreakingProcess process;
          process.tail = tail;
          process.fail_at = fail_at;
          process.breakage = way.breakage;
          ScriptedFlag flag;
          flag.FakeSharedFlag::write(before);
          Result result = run(process, flag);
          EXPECT_EQ(result.exit_code, 16);
          EXPECT_EQ(result.flag, before);
          const std::string report = unexpected(way.number) + kClosing;
          ASSERT_GE(result.output.size(), report.size());
          EXPECT_EQ(result.output.substr(result.output.size() - report.size()), report);
        }
      }
    }
  }
}

// Standard output gone for good: the report cannot be shown either, but the
// run still ends through the exit with 16 and the flag as it was.
TEST(Kravchek, OutputGoneForGoodStillEndsWithSixteen) {
  for (const char* tail : {" DISPLAY", " FLAGON", " FLAGOFF"}) {
    for (int fail_at = 1; fail_at <= 2; ++fail_at) {
      SCOPED_TRACE(std::string(tail) + " from write " + std::to_string(fail_at));
      BreakingProcess process;
      process.tail = tail;
      process.fail_at = fail_at;
      process.keeps_failing = true;
      ScriptedFlag flag;
      flag.FakeSharedFlag::write(0);
      Result result = run(process, flag);
      EXPECT_EQ(result.exit_code, 16);
      EXPECT_EQ(result.flag, 0);
      EXPECT_EQ(result.output, fail_at == 1 ? "" : kOpening);
    }
  }
}

TEST(Kravchek, ExitLeavesTheUnderlineCursorOfTheAdapter) {
  for (auto [adapter, start, stop] : {std::tuple{morvane::platform::Adapter::Monochrome, 11, 12},
                                      std::tuple{morvane::platform::Adapter::Colour, 6, 7},
                                      std::tuple{morvane::platform::Adapter::Ega, 6, 7}}) {
    morvane::platform::VirtualScreen screen(adapter);
    screen.set_cursor_shape(0, 0);
    morvane::testing::FakeProcess process;
    process.tail = " DISPLAY";
    morvane::testing::FakeSharedFlag flag;
    EXPECT_EQ(exit_code_of([&] { morvane::flagutil::KRAVCHEK_MAIN(process, flag, screen); }), 0);
    EXPECT_EQ(screen.cursor_start(), start);
    EXPECT_EQ(screen.cursor_stop(), stop);
  }
}

}  // namespace
