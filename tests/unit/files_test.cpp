// The file layer on the real file system, in a fresh temporary folder.
#include "morvane/platform/files/files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/testing/fake_files.h"
#include "morvane/testing/fake_machine.h"
#include "tests/support/line_probe.h"

namespace {

using morvane::testing_support::failure_of;

using morvane::Bytes;
using morvane::platform::Failure;
using morvane::platform::FileAccess;
using morvane::platform::FileMode;
using morvane::platform::FileSharing;
using morvane::platform::OpenRequest;
using morvane::testing::TempDir;

// The plainest request for reading text: only the mode is given, and the other fields keep the
// defaults of OpenRequest.
OpenRequest input() {
  return OpenRequest{FileMode::Input};
}
OpenRequest output() {
  return OpenRequest{FileMode::Output};
}
// Writes go to the end of the file, which is created when missing; an existing file keeps its
// contents, unlike with output().
OpenRequest append() {
  return OpenRequest{FileMode::Append};
}
// The length is that of one record in bytes. With the access left unspecified a missing file is
// created, while FileAccess::Read makes a missing file failure 53, so tests choose the access with
// that in mind.
OpenRequest random_file(int length, FileAccess access = FileAccess::Unspecified) {
  return OpenRequest{FileMode::Random, access, FileSharing::DenyNone, length};
}

// Reads a file from its start to its end by lines. Besides returning them it checks that at_end()
// and read_line() agree: once at_end() is true, one more read must give failure 62.
std::vector<Bytes> all_lines(morvane::platform::FileSystem& files, const Bytes& name) {
  auto file = files.open(name, input());
  std::vector<Bytes> lines;
  while (!file->at_end()) lines.push_back(file->read_line());
  EXPECT_EQ(failure_of([&] { file->read_line(); }), 62);
  return lines;
}

// The same walk as all_lines, but by items, so one file can be read both ways and the results
// compared.
std::vector<Bytes> all_items(morvane::platform::FileSystem& files, const Bytes& name) {
  auto file = files.open(name, input());
  std::vector<Bytes> items;
  while (!file->at_end()) items.push_back(file->read_item());
  EXPECT_EQ(failure_of([&] { file->read_item(); }), 62);
  return items;
}

// Runs `child` in a forked process and returns its exit code.
int in_child(const std::function<int()>& child) {
  pid_t pid = fork();
  // _exit ends the child on the spot, without running destructors or exit handlers that belong to
  // the parent's test run.
  if (pid == 0) _exit(child());
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit status carries only eight bits, so the child must return 0 to 255; the failure numbers
  // used here, such as 70, fit. A child killed by a signal gives -1, which no exit status can
  // equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test starts with its own folder and file system object. As the folder is the current
// directory, tests can use bare names such as "USERS", and dir.read then shows what really reached
// the disk.
class FilesTest : public ::testing::Test {
 protected:
  morvane::testing::TempDir dir;  // the current directory while the test runs
  // Declared after dir and therefore destroyed before it, while the folder's own object still
  // exists.
  std::unique_ptr<morvane::platform::FileSystem> files =
      morvane::platform::make_linux_file_system();
};

// Runs `body` as an account that the files' modes refuse. Not as root, this
// process is one; root is refused nothing, so as root `body` runs in a child
// switched to the account nobody, which is given `folder` first. The child's
// failures are reported on its output and fail the test here. False when
// the tests run as root and there is no account nobody.
bool as_an_unprivileged_account(const std::filesystem::path& folder,
                                const std::function<void()>& body) {
  // The effective user is asked for, because that is the one the kernel checks file permissions
  // against.
  if (geteuid() != 0) {
    body();
    return true;
  }
  // getpwnam returns a pointer into storage of the C library: it must not be freed, and a later
  // call may overwrite it.
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return false;
  // The account needs to own the folder to create files in it, and to own the files to change
  // their modes.
  EXPECT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    EXPECT_EQ(lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  // Text still buffered at the fork would be copied into the child and printed a second time when
  // the child flushes.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. Emptying the supplementary groups comes first, since a group kept from root could
    // still open files that the tests expect to be refused.
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
      ADD_FAILURE() << "cannot switch to the account nobody";
    } else {
      // An exception that got past this point would carry the child back into the test runner,
      // which would go on with the remaining tests in a second process.
      try {
        body();
      } catch (...) {
        ADD_FAILURE() << "an exception left the checks made as nobody";
      }
    }
    // _exit does not flush the C streams, so the child's failure messages would be lost without
    // this.
    std::fflush(stdout);
    // The child has its own copy of the test results, so the parent learns of failures only
    // through this exit code.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  // A signal can interrupt the wait before the child has ended; only that error is tried again.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the checks made as the account nobody failed (reported above)";
  return true;
}

// --- Text input by lines -------------------------------------------------

TEST_F(FilesTest, DosAndLinuxLineEndsReadTheSame) {
  struct Case {
    Bytes contents;
    std::vector<Bytes> lines;
  };
  // The Ctrl-Z case with text after it is written as two literals because a hex escape takes in
  // every hex digit that follows, and the "a" of "after" is one. The NUL case gives its lengths,
  // 10 with the line end and 8 without, because a plain literal would be cut at the NUL.
  const std::vector<Case> cases = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},  // last line without a line end
      {"one\ntwo", {"one", "two"}},
      {"one\r\n\ntwo\n", {"one", "", "two"}},  // mixed line ends
      {"", {}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"a\rb\r\n", {"a\rb"}},  // a lone CR is data
      {"cut\r", {"cut"}},      // a CR LF cut short at the end of the file
      {"one\r\ntwo\r\n\x1a", {"one", "two"}},
      {"one\r\n\x1a"
       "after the mark\r\n",
       {"one"}},
      {"one\x1a", {"one"}},
      {"\x1a", {}},
      {"  blanks kept  \r\n", {"  blanks kept  "}},
      {"\"quotes, commas\" kept\r\n", {"\"quotes, commas\" kept"}},
      {Bytes("nul\0byte\r\n", 10), {Bytes("nul\0byte", 8)}},
      {"\xb0\xb1\xb2\xdb\r\n", {"\xb0\xb1\xb2\xdb"}},
  };
  for (const Case& c : cases) {
    // The same name is used for each case, so a file is replaced by the next contents before it is
    // opened again.
    dir.write("TEXT.TXT", c.contents);
    EXPECT_EQ(all_lines(*files, "TEXT.TXT"), c.lines) << "contents: " << c.contents;
  }
}

// The reader asks for what a small file holds rather than a whole block;
// lines another node adds before the reader has reached the end are still
// read, however many blocks of that size they take.
TEST_F(FilesTest, LinesAddedWhileAFileIsReadAreRead) {
  // 15 bytes in all, so the first read may already take in everything the file holds at that
  // moment.
  dir.write("GROWS.TXT", "first\r\nsecond\r\n");
  auto file = files->open("GROWS.TXT", input());
  EXPECT_EQ(file->read_line(), "first");
  std::vector<Bytes> added;
  Bytes more;
  // The 2000 lines come to 32890 bytes, over two thousand times the 15 bytes the file held when it
  // was opened. A reader that kept to its first idea of the size would stop far too early.
  for (int n = 0; n < 2000; ++n) {
    added.push_back("added line " + std::to_string(n));
    more += added.back() + "\r\n";
  }
  // Appends through the C library, outside the file layer, as another program would. fclose
  // flushes, so the new bytes are in the file before the reader goes on.
  std::FILE* appending = std::fopen("GROWS.TXT", "ab");
  ASSERT_NE(appending, nullptr);
  std::fwrite(more.data(), 1, more.size(), appending);
  std::fclose(appending);
  // This line was there before the growth; the added ones must follow it without a gap or a
  // repeat.
  EXPECT_EQ(file->read_line(), "second");
  std::vector<Bytes> rest;
  while (!file->at_end()) rest.push_back(file->read_line());
  EXPECT_EQ(rest, added);
}

// The reader takes the file in large blocks; a line end, a Ctrl-Z or a quote
// falling on the edge of a block must read as anywhere else.
TEST_F(FilesTest, BlockEdgeAtEveryByteOfALine) {
  // 19 bytes that hold the delicate cases: quotes, a comma inside them, text dropped after the
  // closing quote, two line ends and a Ctrl-Z.
  const Bytes tail = "\"a, b\" x,c\r\nlast\r\n\x1a";
  const std::vector<Bytes> items = {"a, b", "c", "last"};
  constexpr std::size_t kBlock = 64 * 1024;
  // Two filler lines, each within the longest line, up to `at` bytes before
  // the block's end.
  const Bytes first(kBlock / 2 - 2, 'f');
  // Runs from 0, where the tail begins a new block, to 19, where its last byte is the last of the
  // block.
  for (std::size_t at = 0; at <= tail.size(); ++at) {
    // The first line and its line end take 32768 bytes, so this one gets 32766 - at letters. With
    // its own line end the filler is 65536 - at bytes long; for at = 11 the block edge falls
    // between the CR and the LF after "c".
    Bytes second(kBlock - at - 2 - (first.size() + 2), 'g');
    dir.write("EDGE.TXT", first + "\r\n" + second + "\r\n" + tail);
    std::vector<Bytes> lines = all_lines(*files, "EDGE.TXT");
    // An assertion that stops the test, because the lines below index the vector and would read
    // past its end if it were shorter.
    ASSERT_EQ(lines.size(), 4u) << at;
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], second);
    EXPECT_EQ(lines[2], "\"a, b\" x,c");
    EXPECT_EQ(lines[3], "last");
    std::vector<Bytes> read = all_items(*files, "EDGE.TXT");
    // Two filler lines give one item each and the tail gives three. The " x" after the closing
    // quote is not an item of its own.
    ASSERT_EQ(read.size(), 5u) << at;
    EXPECT_EQ(std::vector<Bytes>(read.begin() + 2, read.end()), items) << at;
  }
}

// What a file holds never sets the memory reading it takes: a line or an
// item longer than the longest text is failure 6 (also in a file of one
// endless line, which is refused once that much is read), and a file read
// with an input bound gives failure 6 to the read that needs a byte past it.
TEST_F(FilesTest, LongLinesAndReadsPastTheInputBoundAreFailure6) {
  constexpr std::size_t kLongest = morvane::platform::kLongestLine;
  struct Case {
    const char* title;
    Bytes contents;
    bool by_items;
    int failure;  // of the first read; 0 when it reads the first line or item whole
  };
  // The limit counts the text without its line end. In the lone CR case the first CR is data,
  // which makes the line one byte too long although it has just the longest count of x. What is
  // dropped after a closing quote does not count, even at four times the limit.
  const Case cases[] = {
      {"the longest line, CR LF", Bytes(kLongest, 'x') + "\r\nnext\r\n", false, 0},
      {"the longest line, LF", Bytes(kLongest, 'x') + "\nnext\n", false, 0},
      {"the longest line, at the end", Bytes(kLongest, 'x'), false, 0},
      {"one byte longer", Bytes(kLongest + 1, 'x') + "\r\n", false, 6},
      {"one byte longer, and a lone CR", Bytes(kLongest, 'x') + "\r\r\n", false, 6},
      {"the longest item", Bytes(kLongest, 'x') + ",next\r\n", true, 0},
      {"one byte longer item", Bytes(kLongest + 1, 'x') + ",next\r\n", true, 6},
      {"a quoted item one byte longer", "\"" + Bytes(kLongest + 1, 'x') + "\"\r\n", true, 6},
      {"a quoted item, a long tail dropped", "\"x\"" + Bytes(4 * kLongest, 'y') + ",next\r\n", true,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    dir.write("LONG.TXT", c.contents);
    auto file = files->open("LONG.TXT", input());
    // Only the failure matters here, so the text is thrown away; failure_of gives 0 when nothing
    // was thrown.
    const int failure = failure_of([&] { c.by_items ? file->read_item() : file->read_line(); });
    EXPECT_EQ(failure, c.failure);
    // The case without a line end has nothing more to read. In the others the second read shows
    // that the first one stopped exactly behind the separator.
    if (failure == 0 && !file->at_end()) {
      EXPECT_EQ(c.by_items ? file->read_item() : file->read_line(), "next");
    }
  }

  // One endless line: 50 MB without a line end, made in an instant as a hole.
  {
    const int fd = ::open("ENDLESS.DAT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 50 * 1024 * 1024), 0);
    ::close(fd);
    // The zero bytes of the hole contain no line end and no comma, so both kinds of read meet the
    // limit long before the end of the file. Each gets its own open and so starts at the first
    // byte.
    auto line = files->open("ENDLESS.DAT", input());
    EXPECT_EQ(failure_of([&] { line->read_line(); }), 6);
    auto item = files->open("ENDLESS.DAT", input());
    EXPECT_EQ(failure_of([&] { item->read_item(); }), 6);
    std::filesystem::remove("ENDLESS.DAT");
  }

  // An input bound of 16 bytes.
  OpenRequest bounded = input();
  bounded.input_bound = 16;
  dir.write("BOUND.TXT", "0123456789\r\nabc\r\n");  // 17 bytes: the last LF is past it
  auto file = files->open("BOUND.TXT", bounded);
  // Ten digits and the line end use up 12 of the 16 bytes; "abc" and its CR fill the rest, and the
  // LF would be byte 17.
  EXPECT_EQ(file->read_line(), "0123456789");
  EXPECT_EQ(failure_of([&] { file->read_line(); }), 6) << "its line end is past the bound";
  // 16 bytes, or an end-of-file mark within them and more after it.
  for (const Bytes& within : {Bytes("0123456789\r\nab\r\n"), Bytes("0123456789\r\na\r\n\x1a"
                                                                   "more")}) {
    SCOPED_TRACE(within);
    dir.write("BOUND.TXT", within);
    file = files->open("BOUND.TXT", bounded);
    file->read_line();
    file->read_line();
    // Coming to the end exactly at the bound is an ordinary end of file. The failure belongs to a
    // read that needs more, not to having used all of the allowance.
    EXPECT_TRUE(file->at_end());
  }
  dir.write("BOUND.TXT", "a,b,c,d,e,f,g,h,i,j");
  // Eight letters with their commas are exactly 16 bytes, so the items up to "h" can be read and
  // the ninth needs a byte past the bound.
  file = files->open("BOUND.TXT", bounded);
  for (const char* item : {"a", "b", "c", "d", "e", "f", "g", "h"})
    EXPECT_EQ(file->read_item(), item);
  EXPECT_EQ(failure_of([&] { file->read_item(); }), 6);
}

TEST_F(FilesTest, InputPastTheEndIsFailure62) {
  dir.write("EMPTY.TXT", "");
  auto empty = files->open("EMPTY.TXT", input());
  EXPECT_TRUE(empty->at_end());
  EXPECT_EQ(failure_of([&] { empty->read_line(); }), 62);
  EXPECT_EQ(failure_of([&] { empty->read_item(); }), 62);

  dir.write("ONE.TXT", "only\r\n");
  auto one = files->open("ONE.TXT", input());
  // at_end() looks ahead without using anything up: the line is still there for the read that
  // follows.
  EXPECT_FALSE(one->at_end());
  EXPECT_EQ(one->read_line(), "only");
  EXPECT_TRUE(one->at_end());
  EXPECT_EQ(failure_of([&] { one->read_line(); }), 62);
  EXPECT_EQ(failure_of([&] { one->read_line(); }), 62);  // and stays so
}

// --- Text input by items -------------------------------------------------

TEST_F(FilesTest, ItemsAsACommaSeparatedReaderTakesThem) {
  struct Case {
    Bytes contents;
    std::vector<Bytes> items;
  };
  // A comma promises another item, so "a," before a line end gives "a" and an empty item, while
  // "a" alone gives one. A line end closes an item even inside an open quote. A Ctrl-Z ends the
  // item it touches and hides the rest, so "c" is not read in the case with the mark.
  const std::vector<Case> cases = {
      {"a,b,c\r\n", {"a", "b", "c"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"   a  ,  b\r\n", {"a", "b"}},  // blanks around unquoted items dropped
      {"\ta\t,b\r\n", {"a", "b"}},
      {"\"a, b\",c\r\n", {"a, b", "c"}},          // a comma inside quotes
      {"\"  padded  \"\r\n", {"  padded  "}},     // blanks inside quotes kept
      {"  \"q\" rest, next\r\n", {"q", "next"}},  // after the quote: dropped
      {"\"q\"rest\r\nnext\r\n", {"q", "next"}},
      {"\"\"\r\n", {""}},
      {"\"open to the line end\r\nnext\r\n", {"open to the line end", "next"}},
      {"in\"side\r\n", {"in\"side"}},  // a quote not at the start is data
      {"a,,b\r\n", {"a", "", "b"}},    // empty items
      {"a,\r\nb\r\n", {"a", "", "b"}},
      {"\r\n\r\nx\r\n", {"", "", "x"}},  // an empty line is an empty item
      {"   \r\nx\r\n", {"", "x"}},
      {"C:\\PCB\\MAIN\\USERS     \r\n", {"C:\\PCB\\MAIN\\USERS"}},
      {"-1\r\n 0\r\n", {"-1", "0"}},
      {"last", {"last"}},
      {"a,b\x1a,c\r\n", {"a", "b"}},
      {"a\rb,c\r\n", {"a\rb", "c"}},
  };
  for (const Case& c : cases) {
    dir.write("ITEMS.DAT", c.contents);
    EXPECT_EQ(all_items(*files, "ITEMS.DAT"), c.items) << "contents: " << c.contents;
  }
}

TEST_F(FilesTest, OneHundredFiftyItemsOfABoardConfiguration) {
  // Counting from 0, entry i is item i + 1 of the file. The entries set by hand stand at chosen
  // places, so a shift by one item shows up at once.
  std::vector<Bytes> lines(150);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = "value " + std::to_string(i + 1);
  lines[0] = "PCBoard Version 14.5";
  lines[28] = "C:\\PCB\\MAIN\\USERS";
  // Written with a leading blank and expected back as "0", since blanks around an unquoted item
  // are dropped.
  lines[76] = " 0";
  lines[89] = "-1";
  lines[109] = "37";
  auto file_of = [](const std::vector<Bytes>& of_lines) {
    Bytes contents;
    for (const Bytes& line : of_lines) contents += line + "\r\n";
    return contents;
  };

  dir.write("PCBOARD.DAT", file_of(lines));
  auto file = files->open("PCBOARD.DAT", OpenRequest{FileMode::Input, FileAccess::Read});
  std::vector<Bytes> items;
  for (int i = 0; i < 150; ++i) items.push_back(file->read_item());
  EXPECT_EQ(items[0], "PCBoard Version 14.5");
  EXPECT_EQ(items[28], "C:\\PCB\\MAIN\\USERS");
  EXPECT_EQ(items[76], "0");
  EXPECT_EQ(items[89], "-1");
  EXPECT_EQ(items[109], "37");
  EXPECT_EQ(items[149], "value 150");
  EXPECT_TRUE(file->at_end());

  // One line short: the 150th item is past the end.
  std::vector<Bytes> short_lines(lines.begin(), lines.end() - 1);
  dir.write("PCBOARD.DAT", file_of(short_lines));
  file = files->open("PCBOARD.DAT", input());
  // The 149 items that exist are read without a check around them, so a failure among these would
  // end the test early.
  for (int i = 0; i < 149; ++i) file->read_item();
  EXPECT_EQ(failure_of([&] { file->read_item(); }), 62);

  // A comma in a line splits it and moves every later item by one.
  lines[49] = "fifty, and a half";
  // The file now has 151 items in its 150 lines, so reading 150 of them leaves one over.
  dir.write("PCBOARD.DAT", file_of(lines));
  file = files->open("PCBOARD.DAT", input());
  items.clear();
  for (int i = 0; i < 150; ++i) items.push_back(file->read_item());
  EXPECT_EQ(items[49], "fifty");
  EXPECT_EQ(items[50], "and a half");
  // Index 89 held "-1" before; it now gets the text of the line before it, "value 89". The last
  // line, "value 150", is still unread, so the file is not at its end.
  EXPECT_EQ(items[89], "value 89");
  EXPECT_EQ(items[149], "value 149");
  EXPECT_FALSE(file->at_end());
}

// --- Names ---------------------------------------------------------------

TEST_F(FilesTest, NamesAreFoundInAnyCase) {
  dir.write("pcboard.sys", "lower");
  dir.write("Board/Node1/pcboard.dat", "nested");
  // The first part of the path is the folder's real spelling and only the rest is in the wrong
  // case, so the search has to work along an absolute path too.
  const std::string absolute = dir.path().string() + "/BOARD/NODE1/PCBOARD.DAT";
  struct Case {
    Bytes name;
    Bytes contents;
  };
  const std::vector<Case> cases = {
      {"pcboard.sys", "lower"},
      {"PCBOARD.SYS", "lower"},
      {"PcBoard.Sys", "lower"},
      {"./PCBOARD.SYS", "lower"},
      {"PCBOARD.SYS   ", "lower"},  // blank-padded, as a fixed field holds it
      {"board/node1/PCBOARD.DAT", "nested"},
      {"BOARD/NODE1/pcboard.dat", "nested"},
      {"BOARD\\NODE1\\PCBOARD.DAT", "nested"},  // DOS separators
      {"BOARD//Node1/../NODE1/PCBOARD.DAT", "nested"},
      {absolute, "nested"},
  };
  // The contents tell which file was opened, so a name that led to the wrong one would fail as
  // well.
  for (const Case& c : cases) {
    auto file = files->open(c.name, input());
    EXPECT_EQ(file->read_line(), c.contents) << c.name;
  }
  // Two numbers keep the causes apart: 53 when the folder is found but the file is not, 76 when a
  // folder on the way is missing.
  EXPECT_EQ(failure_of([&] { files->open("PCBOARD.SYX", input()); }), 53);
  EXPECT_EQ(failure_of([&] { files->open("BORD/NODE1/PCBOARD.DAT", input()); }), 76);
}

TEST_F(FilesTest, AnExactNameWinsOverOtherCases) {
  // Three files whose names differ only in case, which needs a file system that tells cases apart.
  dir.write("a.txt", "lower");
  dir.write("A.TXT", "upper");
  dir.write("A.txt", "mixed");
  EXPECT_EQ(files->open("a.txt", input())->read_line(), "lower");
  EXPECT_EQ(files->open("A.TXT", input())->read_line(), "upper");
  EXPECT_EQ(files->open("A.txt", input())->read_line(), "mixed");
  // No exact match: the first in byte order, the same on every run.
  EXPECT_EQ(files->open("a.TXT", input())->read_line(), "upper");
}

TEST_F(FilesTest, NewFilesKeepTheNameAsGivenInTheFolderFound) {
  std::filesystem::create_directories(dir.path() / "board");
  // The opened file is a temporary that is gone at the end of the statement, so it is closed
  // before the disk is looked at.
  files->open("BOARD/NEW.TXT", output())->write("x");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "board" / "NEW.TXT"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "BOARD"));

  // An existing file in another case is the file written to.
  dir.write("morvane.err", "first\r\n");
  files->open("MORVANE.ERR", append())->write("second\r\n");
  EXPECT_EQ(dir.read("morvane.err"), "first\r\nsecond\r\n");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // Adds 1 for either spelling, so a second file made beside the old one would bring the count
    // to 2.
    entries += entry.path().filename() == "morvane.err" || entry.path().filename() == "MORVANE.ERR";
  }
  EXPECT_EQ(entries, 1);
}

// --- Output and append ---------------------------------------------------

TEST_F(FilesTest, OutputEmptiesAndAppendAdds) {
  dir.write("OUT.TXT", "old contents that are longer\r\n");
  auto out = files->open("OUT.TXT", output());
  out->write("new\r\n");
  out->write("line 2\r\n");
  EXPECT_EQ(out->length(), 13);
  // Closes the file, so that what is read back is what it holds once the writer is done.
  out.reset();
  EXPECT_EQ(dir.read("OUT.TXT"), "new\r\nline 2\r\n");

  files->open("LOG.TXT", append())->write("one\r\n");  // created when missing
  files->open("LOG.TXT", append())->write("two\r\n");
  EXPECT_EQ(dir.read("LOG.TXT"), "one\r\ntwo\r\n");
}

TEST_F(FilesTest, AppendFromManyProcessesKeepsEveryLineWhole) {
  // 20 processes with 200 lines each, 4000 entries in one file.
  constexpr int kChildren = 20;
  constexpr int kLines = 200;
  auto line_of = [](int child, int line) {
    // Lines of differing lengths, so torn or interleaved writes would show.
    return "node " + std::to_string(child) + " entry " + std::to_string(line) + " " +
           Bytes(static_cast<std::size_t>(10 + (child * 7 + line) % 90),
                 static_cast<char>('a' + child % 26)) +
           "\r\n";
  };
  std::vector<pid_t> children;
  for (int child = 0; child < kChildren; ++child) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child opens the log for itself after the fork. A handle shared from the parent would
      // share its file position too and would not test separate nodes.
      auto own = morvane::platform::make_linux_file_system();
      try {
        auto log = own->open("MORVANE.ERR", append());
        for (int line = 0; line < kLines; ++line) log->write(line_of(child, line));
      } catch (...) {
        // Keeps an exception from leaving the child's part of the code and turns it into an exit
        // code that the parent checks.
        _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<Bytes> expected;
  for (int child = 0; child < kChildren; ++child) {
    for (int line = 0; line < kLines; ++line) {
      Bytes text = line_of(child, line);
      // Takes off the CR LF, because all_lines returns lines without it.
      expected.insert(text.substr(0, text.size() - 2));
    }
  }
  std::vector<Bytes> lines = all_lines(*files, "MORVANE.ERR");
  // The count catches a line written twice, which the set below would hide. A set is compared
  // because the order between processes is not fixed.
  EXPECT_EQ(lines.size(), expected.size());
  EXPECT_EQ(std::set<Bytes>(lines.begin(), lines.end()), expected);
}

TEST_F(FilesTest, DiskFullIsFailure61) {
  // A Linux device on which every write fails with "no space left", so a full disk can be tested
  // without filling one.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  auto full = files->open("/dev/full", output());
  EXPECT_EQ(failure_of([&] { full->write("entry\r\n"); }), 61);
  auto appended = files->open("/dev/full", append());
  EXPECT_EQ(failure_of([&] { appended->write("entry\r\n"); }), 61);
}

// --- Fixed-record files --------------------------------------------------

TEST_F(FilesTest, RecordsAreReadAndWrittenByNumber) {
  auto users = files->open("USERS", random_file(10));  // created when missing
  users->put_record(1, "first.....");
  users->put_record(2, "second....");
  users->put_record(3, "short");                       // padded with NUL
  users->put_record(4, "much too long for a record");  // cut
  // Four records of 10 bytes: padding the short one and cutting the long one keep every later
  // record at a multiple of the length.
  EXPECT_EQ(users->length(), 40);
  EXPECT_EQ(users->get_record(2), "second....");
  EXPECT_EQ(users->get_record(3), Bytes("short\0\0\0\0\0", 10));
  EXPECT_EQ(users->get_record(4), "much too l");
  users->put_record(2, "SECOND....");  // in place
  EXPECT_EQ(users->get_record(1), "first.....");
  EXPECT_EQ(users->get_record(2), "SECOND....");
  EXPECT_EQ(users->length(), 40);
  // The ends of the range and numbers just outside it: 0 and -1 lie before the first record, 5
  // right after the last. For INT64_MAX an offset of (number - 1) * 10 does not fit in 64 bits,
  // yet the answer must be the same failure 62.
  for (std::int64_t bad : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{5},
                           std::int64_t{1} << 40, INT64_MAX, INT64_MIN}) {
    EXPECT_EQ(failure_of([&] { users->get_record(bad); }), 62) << bad;
  }
  EXPECT_EQ(failure_of([&] { users->put_record(0, "x"); }), 62);
  users.reset();
  // Record 2 begins at (2 - 1) * 10 = 10, so this reads the changed record from the raw bytes.
  EXPECT_EQ(dir.read("USERS").substr(10, 10), "SECOND....");

  // A read-only record file reads but does not write.
  auto readonly = files->open("users", random_file(10, FileAccess::Read));
  EXPECT_EQ(readonly->get_record(1), "first.....");
  EXPECT_EQ(failure_of([&] { readonly->put_record(1, "x"); }), 54);
  // Opening for reading only must not create the file, which the next check confirms on the disk.
  EXPECT_EQ(failure_of([&] { files->open("NOUSERS", random_file(10, FileAccess::Read)); }), 53);
  EXPECT_FALSE(dir.exists("NOUSERS"));
}

TEST_F(FilesTest, ARecordAsLongAsTheFile) {
  Bytes drop(130, ' ');
  drop[0] = '-';
  drop[129] = 'E';
  dir.write("PCBOARD.SYS", drop);
  // The record length is taken from the file itself, so the whole file is record 1 and there is no
  // record 2.
  const auto length = files->open("PCBOARD.SYS", input())->length();
  EXPECT_EQ(length, 130);
  auto sys = files->open("PCBOARD.SYS", random_file(static_cast<int>(length), FileAccess::Read));
  EXPECT_EQ(sys->get_record(1), drop);
  EXPECT_EQ(failure_of([&] { sys->get_record(2); }), 62);

  dir.write("EMPTY.SYS", "");
  auto empty = files->open("EMPTY.SYS", random_file(0, FileAccess::Read));
  EXPECT_EQ(empty->length(), 0);
  // Opening with a record length of 0 is allowed, but reading gives 63, the failure for the
  // length, and not 62 for a record past the end.
  EXPECT_EQ(failure_of([&] { empty->get_record(1); }), 63);
}

TEST_F(FilesTest, ARecordFileCutAtEveryLength) {
  constexpr int kLength = 7;
  Bytes whole;
  for (int i = 0; i < 3 * kLength; ++i) whole.push_back(static_cast<char>('A' + i));
  // Takes the 21 bytes at each length from 0 to 21. For a cut at 10, record 1 is whole, record 2
  // is "HIJ" and four NUL bytes, and records 3 and 4 do not exist.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    dir.write("CUT.DAT", whole.substr(0, cut));
    auto file = files->open("CUT.DAT", random_file(kLength, FileAccess::Read));
    for (std::int64_t number = 1; number <= 4; ++number) {
      const std::size_t start = static_cast<std::size_t>((number - 1) * kLength);
      // A record exists as soon as one of its bytes does; only a start at or past the end of the
      // file is failure 62.
      if (start < cut) {
        Bytes expected = whole.substr(start, std::min<std::size_t>(kLength, cut - start));
        expected.resize(kLength, '\0');
        EXPECT_EQ(file->get_record(number), expected) << cut << " " << number;
      } else {
        EXPECT_EQ(failure_of([&] { file->get_record(number); }), 62) << cut << " " << number;
      }
    }
  }
}

TEST_F(FilesTest, AWholeFileReadAndWrittenWholeGrowingOrCut) {
  auto scores = files->open("SCORES.DAT", random_file(1, FileAccess::ReadWrite));
  EXPECT_EQ(scores->read_whole(), "") << "made empty";
  scores->write_whole("ADA 120\r\nBOB 90\r\n");
  EXPECT_EQ(scores->read_whole(), "ADA 120\r\nBOB 90\r\n");
  // 9 bytes over the earlier 17. Without the cut, the end of the old contents would stay behind
  // the new text.
  scores->write_whole("ADA 130\r\n");  // shorter: the rest is cut
  EXPECT_EQ(scores->read_whole(), "ADA 130\r\n");
  EXPECT_EQ(scores->length(), 9);
  scores.reset();
  EXPECT_EQ(dir.read("SCORES.DAT"), "ADA 130\r\n");

  // The length 7 does not divide the 9 bytes of the file, which shows that read_whole does not go
  // by records.
  auto readonly = files->open("scores.dat", random_file(7, FileAccess::Read));
  EXPECT_EQ(readonly->read_whole(), "ADA 130\r\n") << "whatever the record length";
  EXPECT_EQ(failure_of([&] { readonly->write_whole("x"); }), 54);
  // read_whole belongs to record files; on a file opened for text input it is refused like other
  // calls that do not fit the mode.
  EXPECT_EQ(failure_of([&] { files->open("SCORES.DAT", input())->read_whole(); }), 54);

  // A file longer than a door's data file may be is failure 6, read or not.
  dir.write("HUGE.DAT",
            Bytes(static_cast<std::size_t>(morvane::platform::kLongestWholeFile) + 1, 'x'));
  EXPECT_EQ(
      failure_of([&] { files->open("HUGE.DAT", random_file(1, FileAccess::Read))->read_whole(); }),
      6);
}

// --- Locks ---------------------------------------------------------------

TEST_F(FilesTest, TwoOpensOfOneFileConflictInOneProcess) {
  dir.write("PCBOARD.SYS", Bytes(128, ' '));
  auto first = files->open("PCBOARD.SYS", random_file(128, FileAccess::ReadWrite));
  // The other spelling leads to the same file, so the two handles compete for one lock.
  auto second = files->open("pcboard.sys", random_file(128, FileAccess::ReadWrite));
  first->lock();
  // The lock has to belong to the open file and not to the process. Classic POSIX record locks are
  // held per process and would let this second lock through.
  EXPECT_EQ(failure_of([&] { second->lock(); }), 70);
  first->unlock();
  // A result of 0 also means that second now holds the lock, which the next line relies on.
  EXPECT_EQ(failure_of([&] { second->lock(); }), 0);
  EXPECT_EQ(failure_of([&] { first->lock(); }), 70);
  second.reset();  // closing releases the lock
  EXPECT_EQ(failure_of([&] { first->lock(); }), 0);
}

TEST_F(FilesTest, ReadersShareAndAWriterExcludesThem) {
  dir.write("KRAVMSGS.NET", "12-22-2026\r\n10:00\r\n3 \r\n");
  auto reader = files->open("KRAVMSGS.NET", input());
  auto other_reader = files->open("KRAVMSGS.NET", input());
  reader->lock();
  EXPECT_EQ(failure_of([&] { other_reader->lock(); }), 0);
  // Still text input, but with write access: the access and not the mode makes its lock an
  // exclusive one.
  auto writer = files->open("KRAVMSGS.NET", OpenRequest{FileMode::Input, FileAccess::ReadWrite});
  EXPECT_EQ(failure_of([&] { writer->lock(); }), 70);
  // Both readers have to let go; one lock left over would still keep the writer out.
  reader->unlock();
  other_reader->unlock();
  EXPECT_EQ(failure_of([&] { writer->lock(); }), 0);
  // Exclusion works both ways: a reader cannot lock while the writer holds the file.
  EXPECT_EQ(failure_of([&] { reader->lock(); }), 70);
  EXPECT_EQ(reader->read_line(), "12-22-2026");  // reading needs no lock
}

TEST_F(FilesTest, ALockConflictsWithAnotherProcess) {
  dir.write("USERS", Bytes(400, 'u'));
  auto held = files->open("USERS", random_file(400, FileAccess::ReadWrite));
  held->lock();
  // Makes its own file system and open inside the child, so the inherited handle plays no part.
  // The failure number comes back as the child's exit code.
  auto try_lock = [] {
    auto own = morvane::platform::make_linux_file_system();
    auto file = own->open("USERS", random_file(400, FileAccess::ReadWrite));
    return failure_of([&] { file->lock(); });
  };
  EXPECT_EQ(in_child(try_lock), 70);
  held->unlock();
  // The child's own lock ended with its file, so a lock taken in this process is the only one that
  // could stand in the way.
  EXPECT_EQ(in_child(try_lock), 0);
}

// --- Find-first and remove -----------------------------------------------

TEST_F(FilesTest, FindFirstSeesOrdinaryFilesOnly) {
  dir.write("pcboard.sys", "x");
  dir.write("README", "x");
  dir.write("Board/users", "x");
  dir.write(".hidden", "x");
  dir.write("[x].txt", "x");
  std::filesystem::create_directories(dir.path() / "folder.dir");
  struct Case {
    Bytes pattern;
    bool found;
  };
  // Only * and ? are wildcards here: brackets stand for themselves, so "[x].txt" finds the file of
  // that name and "x.txt" finds nothing. A name with a leading dot stays unseen even when it is
  // asked for exactly, and a pattern is matched only in the folder it names.
  const std::vector<Case> cases = {
      {"pcboard.sys", true}, {"PCBOARD.SYS", true}, {"*.SYS", true},
      {"PCB*.S?S", true},    {"pcboard.sy", false}, {"*.DAT", false},
      {"PCBOARD.*", true},   {"README.*", true},  // NAME.* also finds NAME without an extension
      {"*.*", true},         {"BOARD/USERS", true}, {"board\\Users", true},
      {"BOARD/*", true},     {"NOBOARD/*", false},  {"folder.dir", false},  // a directory
      {"FOLDER.*", false},   {".hidden", false},    {"*hidden", false},
      {"[x].txt", true},     {"[X].TXT", true},     {"x.txt", false},
      {"", false},           {"Board/", false},     {"/dev/null", false},  // a device
  };
  for (const Case& c : cases) EXPECT_EQ(files->find_first(c.pattern), c.found) << c.pattern;
  std::filesystem::remove(dir.path() / "pcboard.sys");
  std::filesystem::remove(dir.path() / "README");
  std::filesystem::remove(dir.path() / "[x].txt");
  // Board/users still exists too, so this also shows that the pattern does not reach into folders.
  EXPECT_FALSE(files->find_first("*.*"));  // only the hidden file and the folder are left
}

TEST_F(FilesTest, RemoveDeletesAndMissingIs53) {
  dir.write("kravmsgs.net", "x");
  files->remove("KRAVMSGS.NET");
  EXPECT_FALSE(dir.exists("kravmsgs.net"));
  // The first call removed the file although its name was in another case, so now the folder is
  // there and the file is not: 53. With the folder missing as well it is 76.
  EXPECT_EQ(failure_of([&] { files->remove("KRAVMSGS.NET"); }), 53);
  EXPECT_EQ(failure_of([&] { files->remove("NOFOLDER/KRAVMSGS.NET"); }), 76);
}

// --- Failures ------------------------------------------------------------

TEST_F(FilesTest, LinuxConditionsGiveTheBoardsFailureNumbers) {
  dir.write("FILE.TXT", "x");
  std::filesystem::create_directories(dir.path() / "FOLDER");
  // A named pipe where a board file belongs, nobody at its other end: refused
  // at once, never waited on.
  ASSERT_EQ(::mkfifo((dir.path() / "USERS").c_str(), 0644), 0);
  // Longer than the 255 bytes that Linux file systems commonly allow for one name.
  const Bytes long_name(300, 'n');
  struct Case {
    const char* condition;
    std::function<void()> operation;
    int number;
  };
  // The operations are stored here and run one by one in the loop below. They capture by
  // reference, so files and long_name must outlive the table. The name with a NUL is 10 bytes
  // long; cut at the NUL it would be FILE.TXT, which exists, so the whole name has to be checked
  // before it reaches the system.
  const std::vector<Case> cases = {
      {"missing file", [&] { files->open("MISSING.TXT", input()); }, 53},
      {"missing file, record", [&] { files->open("MISSING", random_file(4, FileAccess::Read)); },
       53},
      {"missing folder", [&] { files->open("NOFOLDER/FILE.TXT", input()); }, 76},
      {"missing folder, output", [&] { files->open("NOFOLDER/NEW.TXT", output()); }, 76},
      {"missing folder, append", [&] { files->open("A/B/C/NEW.TXT", append()); }, 76},
      {"missing folder, record", [&] { files->open("NOFOLDER/USERS", random_file(400)); }, 76},
      {"file used as a folder", [&] { files->open("FILE.TXT/X", input()); }, 76},
      {"name too long", [&] { files->open(long_name, input()); }, 64},
      {"name too long, output", [&] { files->open(long_name, output()); }, 64},
      {"empty name", [&] { files->open("", input()); }, 64},
      {"NUL in the name", [&] { files->open(Bytes("FILE.TXT\0X", 10), input()); }, 64},
      {"folder opened as a file", [&] { files->open("FOLDER", input()); }, 75},
      {"folder opened for output", [&] { files->open("folder", output()); }, 75},
      {"named pipe read", [&] { files->open("USERS", input()); }, 75},
      {"named pipe read as records", [&] { files->open("users", random_file(400)); }, 75},
      {"named pipe written", [&] { files->open("USERS", output()); }, 75},
      {"named pipe appended to", [&] { files->open("USERS", append()); }, 75},
      {"device read", [&] { files->open("/dev/null", input()); }, 75},
      {"output opened read-only",
       [&] {
         // The file exists and could be opened either way; the request contradicts itself, and
         // that alone gives 54.
         files->open("FILE.TXT", OpenRequest{FileMode::Output, FileAccess::Read});
       },
       54},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(c.operation), c.number) << c.condition;
}

TEST_F(FilesTest, NoPermissionIsFailure75) {
  // The checks may run in a forked child, so they use only dir and files and leave nothing in
  // variables for the parent to read.
  const bool ran = as_an_unprivileged_account(dir.path(), [&] {
    dir.write("SECRET.TXT", "x");
    // No permission bits at all, which refuses even the file's owner.
    chmod(dir.file("SECRET.TXT").c_str(), 0);
    EXPECT_EQ(failure_of([&] { files->open("SECRET.TXT", input()); }), 75);
    EXPECT_EQ(failure_of([&] { files->open("secret.txt", output()); }), 75);
    std::filesystem::create_directories(dir.path() / "LOCKED");
    // The folder can be listed and entered but not added to, so creating a file in it is refused,
    // both by an open for output and by a claim.
    chmod(dir.file("LOCKED").c_str(), 0500);
    EXPECT_EQ(failure_of([&] { files->open("LOCKED/NEW.TXT", output()); }), 75);
    EXPECT_EQ(failure_of([&] { files->claim("LOCKED/NODE.NET", "x"); }), 75);
    // A record file that cannot be written opens for reading, as DOS does.
    dir.write("LOCKED2/USERS", "0123");
    chmod(dir.file("LOCKED2/USERS").c_str(), 0400);
    auto users = files->open("LOCKED2/USERS", random_file(4));
    EXPECT_EQ(users->get_record(1), "0123");
    // The refusal comes with the write and has the number of a wrong mode, 54, because the file
    // was opened for reading only.
    EXPECT_EQ(failure_of([&] { users->put_record(1, "x"); }), 54);
    chmod(dir.file("LOCKED").c_str(), 0700);
  });
  if (!ran) GTEST_SKIP() << "root is never refused, and there is no account nobody to run as";
}

TEST_F(FilesTest, OperationsTheModeDoesNotAllowAreFailure54) {
  dir.write("TEXT.TXT", "line\r\n");
  // One handle for each kind of mode, kept open side by side so that the table below can try the
  // wrong calls on them.
  auto in = files->open("TEXT.TXT", input());
  auto out = files->open("OUT.TXT", output());
  auto record = files->open("REC.DAT", random_file(4));
  record->put_record(1, "abcd");
  const std::vector<std::function<void()>> refused = {
      [&] { in->write("x"); },     [&] { in->get_record(1); },   [&] { in->put_record(1, "x"); },
      [&] { out->read_line(); },   [&] { out->read_item(); },    [&] { out->at_end(); },
      [&] { out->get_record(1); }, [&] { record->read_line(); }, [&] { record->write("x"); },
      [&] { record->at_end(); },
  };
  // The position in the table is printed with a mismatch, since the operations have no names.
  for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_EQ(failure_of(refused[i]), 54) << i;
  // length() is allowed in these modes, and it shows that the refused writes added nothing: 6
  // bytes of text and one record of 4 are still there.
  EXPECT_EQ(in->length(), 6);
  EXPECT_EQ(record->length(), 4);
}

TEST(FailureFromErrno, Table) {
  // Several system errors share one number: a full disk, a used-up quota and a file grown too
  // large are all 61. EAGAIN, the answer to a lock that someone else holds, is the 70 that the
  // lock tests expect.
  const std::map<int, int> table = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 75}, {EPERM, 75},        {EROFS, 75},  {EISDIR, 75},
      {ENOSPC, 61}, {EDQUOT, 61},  {EFBIG, 61},  {ENAMETOOLONG, 64}, {EINVAL, 64}, {ELOOP, 64},
      {EAGAIN, 70}, {ENOLCK, 70},  {EMFILE, 67}, {ENFILE, 67},       {EBADF, 54},  {ENXIO, 68},
      {ENODEV, 68}, {EIO, 57},     {EEXIST, 58},
  };
  for (const auto& [error_number, number] : table) {
    EXPECT_EQ(morvane::platform::failure_from_errno(error_number), number) << error_number;
  }
}

// --- The failing file system for tests -----------------------------------

TEST_F(FilesTest, FaultyFileSystemFailsAsToldAndRecords) {
  // Wraps the real file system: a call without a failure set for it goes through, so get_record
  // below returns what is on the disk.
  morvane::testing::FaultyFileSystem faulty(*files);
  dir.write("USERS", Bytes(400, 'u'));
  // Fails the next two locks and then lets them pass. The name is matched in any case: set as
  // "users", opened as "Users", counted as "USERS".
  faulty.fail(morvane::testing::FileOperation::Lock, "users", 70, 2);
  auto users = faulty.open("Users", random_file(400, FileAccess::Read));
  EXPECT_EQ(failure_of([&] { users->lock(); }), 70);
  EXPECT_EQ(failure_of([&] { users->lock(); }), 70);
  EXPECT_EQ(failure_of([&] { users->lock(); }), 0);  // cleared after two tries
  EXPECT_EQ(users->get_record(1), Bytes(400, 'u'));
  // Failed attempts are counted too: two refused and one that worked.
  EXPECT_EQ(faulty.count(morvane::testing::FileOperation::Lock, "USERS"), 3);
  // Opening for reading, locking and fetching a record do not count as writing.
  EXPECT_FALSE(faulty.wrote_to());

  faulty.fail(morvane::testing::FileOperation::Open, "MORVANE.ERR", 61,
              morvane::testing::FaultyFileSystem::kAlways);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(failure_of([&] { faulty.open("MORVANE.ERR", append()); }), 61);
  }
  EXPECT_FALSE(dir.exists("MORVANE.ERR"));      // the injected failure never reached the disk
  EXPECT_TRUE(faulty.wrote_to("morvane.err"));  // but the attempt is on record

  // The failure set with kAlways would otherwise go on. Clearing the events as well lets the
  // checks below count from the first one.
  faulty.clear_failures();
  faulty.clear_events();
  auto log = faulty.open("MORVANE.ERR", append());
  log->write("entry\r\n");
  // Stops the test if the list is short, because its entries are indexed next. The open and the
  // write are one event each.
  ASSERT_EQ(faulty.events().size(), 2u);
  EXPECT_EQ(faulty.events()[0].operation, morvane::testing::FileOperation::Open);
  EXPECT_EQ(faulty.events()[0].request.mode, FileMode::Append);
  EXPECT_EQ(faulty.events()[1].operation, morvane::testing::FileOperation::Write);
  EXPECT_EQ(faulty.events()[1].bytes, "entry\r\n");
  EXPECT_EQ(faulty.events()[1].name, "MORVANE.ERR");
  EXPECT_EQ(dir.read("MORVANE.ERR"), "entry\r\n");

  // No count is given, and the failure then strikes once: the first claim fails and the second
  // goes through.
  faulty.fail(morvane::testing::FileOperation::Claim, "", 75);
  EXPECT_EQ(failure_of([&] { faulty.claim("KRAVMSGS.NET", "x"); }), 75);
  // The outcome is "created", so the claim that failed before it had left no file behind.
  EXPECT_EQ(faulty.claim("KRAVMSGS.NET", "x").outcome,
            morvane::platform::FileClaim::Outcome::kCreated);
  // Both claims are on record in order: the last one carries no injected failure, the one before
  // it carries 75.
  EXPECT_EQ(faulty.events().back().injected_failure, 0);
  EXPECT_EQ(faulty.events()[faulty.events().size() - 2].injected_failure, 75);
}

}  // namespace
