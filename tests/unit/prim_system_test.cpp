// System primitives: command tail, find-first, exit, time of day, output.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/platform/files/files.h"
#include "morvane/prim/system.h"
#include "morvane/testing/fake_clock.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/testing/fake_process.h"

namespace {

using morvane::Bytes;

TEST(PrimCommandTail, Table) {
  struct Case {
    Bytes tail;
    Bytes buffer;
    int result;
    Bytes after;
  };
  // The result is the length of the text once leading blanks are gone, or -1 with the buffer left
  // as it was. A tail of blanks only is not the same as an empty one: it gives 0, and as nothing
  // needs copying, even an empty buffer is long enough for it.
  const Case cases[] = {
      {"", "xxxx", -1, "xxxx"},          // empty tail
      {"  abc", "...", 3, "abc"},        // leading blanks skipped, case kept
      {"  abc", "..", -1, ".."},         // buffer too short: nothing copied
      {"  abc", "......", 3, "abc..."},  // the rest of the buffer is not touched
      {"   ", "...", 0, "..."},          // blanks only
      {"   ", "", 0, ""},
      {" DOOR.CFG Extra Words", Bytes(40, ' '), 20, "DOOR.CFG Extra Words" + Bytes(20, ' ')},
      {"x", "", -1, ""},
      {" a  b ", ".....", 5, "a  b "},  // inner and trailing blanks belong to the text
  };
  for (const auto& c : cases) {
    morvane::testing::FakeProcess process;
    process.tail = c.tail;
    // Works on a copy, because the primitive writes into the buffer in place and never changes its
    // length; the table row stays as it was.
    Bytes buffer = c.buffer;
    EXPECT_EQ(morvane::prim::COMMAND_TAIL(process, buffer), c.result) << "'" << c.tail << "'";
    EXPECT_EQ(buffer, c.after) << "'" << c.tail << "'";
  }
}

// A file system that records what it is asked.
class AskedFiles : public morvane::platform::FileSystem {
 public:
  std::unique_ptr<morvane::platform::File> open(const Bytes&,
                                                const morvane::platform::OpenRequest&) override {
    return nullptr;
  }
  morvane::platform::FileClaim claim(const Bytes&, morvane::BytesView) override { return {}; }
  morvane::platform::FileClaim supplant(const Bytes&, morvane::BytesView,
                                        morvane::BytesView) override {
    return {};
  }
  void release(const Bytes&) override {}
  // Records the question before it fails or answers, so a search that throws is still counted as
  // asked.
  bool find_first(const Bytes& pattern) override {
    asked.push_back(pattern);
    if (fail) throw morvane::platform::Failure(morvane::platform::failure::kPathNotFound);
    return answer;
  }
  void remove(const Bytes&) override {}
  std::vector<Bytes> asked;
  // Found by default, so a test that expects -1 without changing this shows that the name was
  // turned down before any search.
  bool answer = true;
  bool fail = false;
};

TEST(PrimFileExists, CutsTheNameAtItsNul) {
  AskedFiles files;
  // The length is given because a Bytes made from a plain literal would end at the first NUL, and
  // the test would lose the very byte it is about. "A.TXT", a NUL and "junk" must reach the search
  // as "A.TXT" alone. 0 means found.
  EXPECT_EQ(morvane::prim::FILE_EXISTS(files, Bytes("PCBOARD.SYS\0", 12)), 0);
  EXPECT_EQ(morvane::prim::FILE_EXISTS(files, Bytes("A.TXT\0junk\0", 11)), 0);
  EXPECT_EQ(morvane::prim::FILE_EXISTS(files, "PLAIN.TXT"), 0);
  EXPECT_EQ(files.asked, (std::vector<Bytes>{"PCBOARD.SYS", "A.TXT", "PLAIN.TXT"}));
}

TEST(PrimFileExists, EmptyNameGivesMinusOneWithoutAsking) {
  AskedFiles files;
  EXPECT_EQ(morvane::prim::FILE_EXISTS(files, ""), -1);
  EXPECT_EQ(morvane::prim::FILE_EXISTS(files, Bytes(1, '\0')), -1);
  // The cut comes before the check for an empty name: the NUL in first place leaves nothing,
  // whatever follows it.
  EXPECT_EQ(morvane::prim::FILE_EXISTS(files, Bytes("\0X", 2)), -1);
  EXPECT_TRUE(files.asked.empty());
}

TEST(PrimFileExists, NotFoundAndFailedSearchGiveMinusOne) {
  AskedFiles files;
  files.answer = false;
  EXPECT_EQ(morvane::prim::FILE_EXISTS(files, "NONE.TXT"), -1);
  // From here the search throws instead of answering. The failure must not reach the caller, who
  // gets the same -1 as for a file that is not there.
  files.fail = true;
  EXPECT_EQ(morvane::prim::FILE_EXISTS(files, "NO\\SUCH\\PATH.TXT"), -1);
}

TEST(PrimFileExists, OnTheRealFileSystem) {
  morvane::testing::TempDir dir;
  auto files = morvane::platform::make_linux_file_system();
  dir.write("ORDINARY.TXT", "x");
  dir.write("READONLY.TXT", "x");
  // Replaces all the permission bits, so the owner can read the file and nobody can write it.
  std::filesystem::permissions(dir.file("READONLY.TXT"), std::filesystem::perms::owner_read);
  dir.write(".hidden", "x");
  std::filesystem::create_directory(dir.file("FOLDER"));
  dir.write("FOLDER/INSIDE.DAT", "x");
  const std::pair<Bytes, int> cases[] = {
      {Bytes("ORDINARY.TXT\0", 13), 0},
      {"ordinary.txt", 0},  // DOS names ignore case
      {"READONLY.TXT", 0},  // read-only files count
      {"*.TXT", 0},         // a wildcard that matches an ordinary file
      {"ORD?NARY.*", 0},
      {"FOLDER", -1},   // a directory is not seen
      {".hidden", -1},  // nor a hidden file
      {"*.DAT", -1},
      {"FOLDER/*.DAT", 0},
      {"MISSING.TXT", -1},
      {"", -1},
      {Bytes(1, '\0'), -1},
  };
  for (const auto& [name, result] : cases) {
    EXPECT_EQ(morvane::prim::FILE_EXISTS(*files, name), result) << name;
  }
}

TEST(PrimExitCode, EndsWithTheLowByteAndTheUnderlineCursor) {
  struct Case {
    morvane::platform::Adapter adapter;
    int code;
    int exit;
    int start;
    int stop;
  };
  // Only the low byte of the code gets out: 272 is 256 + 16 and gives 16, 256 gives 0, and -1
  // gives 255. The cursor lines depend on the adapter: 11 and 12 on monochrome, 6 and 7 on the
  // other two.
  const Case cases[] = {
      {morvane::platform::Adapter::Colour, 272, 16, 6, 7},
      {morvane::platform::Adapter::Colour, 0, 0, 6, 7},
      {morvane::platform::Adapter::Ega, 16, 16, 6, 7},
      {morvane::platform::Adapter::Monochrome, 255, 255, 11, 12},
      {morvane::platform::Adapter::Monochrome, 256, 0, 11, 12},
      {morvane::platform::Adapter::Colour, -1, 255, 6, 7},
  };
  for (const auto& c : cases) {
    morvane::platform::VirtualScreen screen(c.adapter);
    // A shape no row expects, so the lines checked below can only come from EXIT_CODE.
    screen.set_cursor_shape(0, 13);
    // EXIT_CODE does not return to its caller. Running it inside exit_code_of hands the code back
    // here, and the loop can go on to look at the screen.
    const int code =
        morvane::testing::exit_code_of([&] { morvane::prim::EXIT_CODE(screen, c.code); });
    EXPECT_EQ(code, c.exit) << c.code;
    EXPECT_EQ(screen.cursor_start(), c.start);
    EXPECT_EQ(screen.cursor_stop(), c.stop);
  }
}

TEST(PrimGetTime, Table) {
  struct Case {
    int hour;
    int minute;
    int second;
    std::int32_t total;
  };
  // The total is seconds since midnight: 9:05:07 is 32400 + 300 + 7 = 32707. The last second of
  // the day, 86399, is more than 16 bits hold, which is why the total is a 32-bit number.
  const Case cases[] = {{23, 59, 59, 86399}, {0, 0, 0, 0}, {12, 0, 1, 43201}, {9, 5, 7, 32707}};
  for (const auto& c : cases) {
    // Set 999 milliseconds into the second, so rounding up instead of cutting off would give a
    // wrong second in every row.
    morvane::testing::FakeClock clock(
        morvane::platform::LocalTime{2026, 12, 22, c.hour, c.minute, c.second, 999});
    int hour = -1;
    int minute = -1;
    int second = -1;
    std::int32_t total = -1;
    morvane::prim::GET_TIME(clock, hour, minute, second, total);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
    EXPECT_EQ(second, c.second);  // hundredths dropped
    EXPECT_EQ(total, c.total);
  }
}

// The total starts again at 0 at midnight, so a later reading can be smaller than an earlier one,
// and the plain difference of the two is then negative.
TEST(PrimGetTime, MidnightAfterTheLastSecondOfTheDay) {
  morvane::testing::FakeClock clock(morvane::platform::LocalTime{2026, 12, 31, 23, 59, 59, 0});
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int32_t total = 0;
  morvane::prim::GET_TIME(clock, hour, minute, second, total);
  EXPECT_EQ(total, 86399);
  clock.advance_to_next_second();
  morvane::prim::GET_TIME(clock, hour, minute, second, total);
  EXPECT_EQ(total, 0);
}

TEST(PrimDosPrint, WritesEveryByteInOrder) {
  morvane::testing::FakeProcess process;
  morvane::prim::DOS_PRINT(process, "");
  EXPECT_EQ(process.standard_output, "");
  morvane::prim::DOS_PRINT(process, "Flag is ON\r\n");
  // The length 7 takes in the literal's closing NUL after the six bytes written out. The text
  // therefore has one NUL in the middle and one at the end, and output that stopped at a NUL would
  // lose bytes. With the 12 bytes of the first line that makes the 19 expected below.
  morvane::prim::DOS_PRINT(process, Bytes("\x1b[2J\0\xff", 7));
  EXPECT_EQ(process.standard_output, Bytes("Flag is ON\r\n\x1b[2J\0\xff", 19));
}

}  // namespace
