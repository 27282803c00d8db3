// The faults found when the programs were measured and run on real boards,
// each with the case that showed it, judged by what the sysop, the caller and
// the board see afterwards: the screens, standard error, the board's files
// and the exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/test_board.h"
#include "tests/support/text_checks.h"

namespace {

using morvane::testing::TempDir;
using morvane::testing_support::ChildProcess;
using morvane::testing_support::ChildSetup;
using morvane::testing_support::expect_exit;
using morvane::testing_support::kRunTimeoutMs;
using morvane::testing_support::Pipe;
using morvane::testing_support::remote_caller;
using morvane::testing_support::SocketPair;
using morvane::testing_support::TestBoard;
using morvane::testing_support::written_back;

// The busy door started in `dir` as "kravmsgs <words>" with its caller on a
// socket (MORVANE_SOCKET=3), what it sends the caller and tells standard
// error collected.
struct SocketRun {
  SocketRun(const morvane::testing::TempDir& dir,
            const std::vector<std::string>& words = {"KRAVMSGS.CFG"})
      : door(morvane::testing_support::door_setup(
            MORVANE_KRAVMSGS, dir, {"MORVANE_SOCKET=3"},
            {{3, line.door.get()}, {2, errors.write_end.get()}}, words)) {
    line.door.reset();
    errors.write_end.reset();
    door.collect(line.caller.get());
    door.collect(errors.read_end.get());
  }
  const std::string& wire() const { return door.collected(line.caller.get()); }
  const std::string& told() const { return door.collected(errors.read_end.get()); }

  SocketPair line;
  Pipe errors;
  ChildProcess door;
};

using morvane::testing_support::count_of;

ChildSetup door_setup(const morvane::testing::TempDir& dir,
                      const std::vector<std::string>& settings,
                      std::vector<std::pair<int, int>> descriptors,
                      const std::vector<std::string>& words = {"KRAVMSGS.CFG"}) {
  return morvane::testing_support::door_setup(MORVANE_KRAVMSGS, dir, settings,
                                              std::move(descriptors), words);
}

// The two ways a run ends before its notice: refused at start-up, or ended
// by a report while starting.
struct Ending {
  const char* title;
  std::vector<std::string> words;
  std::size_t data_items;  // PCBOARD.DAT cut short ends the start-up in a report
  int code;
};
const Ending kEndings[] = {
    {"no configuration file named", {}, 0, 16},
    {"a report while starting", {"KRAVMSGS.CFG"}, 149, 0},
};

// The busy door's board with a remote caller, its PCBOARD.DAT cut short
// where the ending asks for it.
void write_board(const Ending& ending, const morvane::testing::TempDir& dir) {
  TestBoard board;
  remote_caller(board);
  if (ending.data_items != 0) board.data.items.resize(ending.data_items);
  board.write(dir);
}

// Under inetd the caller's socket is standard input, output and error at
// once. A run refused at start-up, or ended by a report while starting, left
// its local screen's text on standard output: straight to the caller. The
// caller now gets nothing, whichever setting names the line.
TEST(FaultsCallersSocketOnStandardOutput, RefusedStartUpSendsTheCallerNothing) {
  struct Layout {
    const char* title;
    std::string setting;
    std::vector<int> socket_descriptors;  // where the door finds the caller's socket
  };
  const Layout layouts[] = {
      {"inetd: MORVANE_SOCKET=0, the socket on 0, 1 and 2", "MORVANE_SOCKET=0", {0, 1, 2}},
      {"MORVANE_SOCKET=3, standard output the same socket", "MORVANE_SOCKET=3", {3, 1}},
  };
  for (const Layout& layout : layouts) {
    for (const Ending& ending : kEndings) {
      SCOPED_TRACE(std::string(layout.title) + ", " + ending.title);
      morvane::testing::TempDir dir;
      write_board(ending, dir);
      SocketPair line;
      ASSERT_GE(line.caller.get(), 0);
      std::vector<std::pair<int, int>> descriptors;
      for (int fd : layout.socket_descriptors) descriptors.push_back({fd, line.door.get()});
      ChildProcess door(door_setup(dir, {layout.setting}, descriptors, ending.words));
      ASSERT_TRUE(door.started());
      line.door.reset();
      door.collect(line.caller.get());
      expect_exit(door.wait(kRunTimeoutMs), ending.code);
      EXPECT_EQ(door.collected(line.caller.get()), "") << "the caller got the sysop's text";
    }
  }
}

// A USERS "file" that is a named pipe on a board of one node held the door in
// open() for good, with no message. It is refused at once: the report on the
// sysop's screen (here standard output, once the run is over), the entry in
// the log, exit code 0.
TEST(FaultsBoardFileNotAFile, NamedPipeForUsersIsRefusedWithoutWaiting) {
  morvane::testing::TempDir dir;
  TestBoard board;
  board.write(dir);
  std::filesystem::remove(dir.file("USERS"));
  ASSERT_EQ(mkfifo(dir.file("USERS").c_str(), 0644), 0);
  Pipe output;
  ChildProcess door(door_setup(dir, {}, {{1, output.write_end.get()}}));
  ASSERT_TRUE(door.started());
  output.write_end.reset();
  door.collect(output.read_end.get());
  expect_exit(door.wait(kRunTimeoutMs), 0);
  const std::string& shown = door.collected(output.read_end.get());
  EXPECT_NE(shown.find("MV10: Path/File access error"), std::string::npos) << shown;
  EXPECT_NE(shown.find("MV17: Error in USERS file."), std::string::npos) << shown;
  EXPECT_NE(dir.read("MORVANE.ERR").find("MORVNE35 Sub Error  75 At Line  60080 ON "),
            std::string::npos);
}

// PCBOARD.SYS changed by another program while the door says goodbye: the
// board deletes it, or cuts it to 50 or to 127 bytes. The write-back made a
// deleted file anew (empty, failure 62 logged, the farewell sent twice) and
// wrote a cut one back padded with NUL bytes (exit 0, no report). Now the
// file stays as the other program left it, the failure is reported once,
// after one farewell, and logged.
TEST(FaultsDropFileChangedDuringTheRun, LeftAsTheOtherProgramLeftItAndReported) {
  struct Case {
    const char* title;
    std::optional<std::size_t> kept;  // bytes left; none: deleted
    int number;
  };
  const Case cases[] = {
      {"deleted", std::nullopt, 53}, {"cut to 50 bytes", 50, 62}, {"cut to 127 bytes", 127, 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing::TempDir dir;
    TestBoard board;
    remote_caller(board);
    board.write(dir);
    SocketRun run(dir);
    ASSERT_TRUE(run.door.started());
    ASSERT_TRUE(run.door.read_until(
        [&] { return run.wire().find("please wait, ") != std::string::npos; }, kRunTimeoutMs));
    const std::filesystem::path drop = dir.path() / "PCBOARD.SYS";
    if (c.kept) {
      std::filesystem::resize_file(drop, *c.kept);
    } else {
      std::filesystem::remove(drop);
    }
    const std::string left = c.kept ? dir.read("PCBOARD.SYS") : "";
    expect_exit(run.door.wait(kRunTimeoutMs), 0);
    ASSERT_EQ(std::filesystem::exists(drop), c.kept.has_value()) << "made anew";
    if (c.kept) {
      EXPECT_EQ(dir.read("PCBOARD.SYS"), left) << "written back";
    }
    EXPECT_EQ(count_of(run.wire(), "Thank you for using "), 1u);
    const std::string log = dir.read("MORVANE.ERR");
    EXPECT_EQ(count_of(log, "\r\n"), 1u) << log;
    EXPECT_NE(log.find(" Sub Error  " + std::to_string(c.number) + " At Line  60416 ON "),
              std::string::npos)
        << log;
  }
}

// A configuration file named by an absolute path longer than the 127
// characters DOS kept of a command line was taken for no name at all.
TEST(FaultsLongCommandLine, ConfigurationFileWithALongPathIsFound) {
  morvane::testing::TempDir dir;
  TestBoard board;
  remote_caller(board);
  board.write(dir);
  std::filesystem::path folder = dir.path();
  for (char level : {'a', 'b', 'c'}) folder /= std::string(50, level);
  std::filesystem::create_directories(folder);
  std::filesystem::rename(dir.file("KRAVMSGS.CFG"), folder / "KRAVMSGS.CFG");
  const std::string name = (folder / "KRAVMSGS.CFG").string();
  ASSERT_GT(name.size(), 127u);
  SocketRun run(dir, {name});
  ASSERT_TRUE(run.door.started());
  expect_exit(run.door.wait(kRunTimeoutMs), 0);
  EXPECT_NE(run.wire().find(" reloads . . ."), std::string::npos);
  EXPECT_EQ(dir.read("PCBOARD.SYS"), written_back(board.drop));
}

// Board files that hold anything, up to a line of 50 MB: the door took 64 MB
// for a PCBOARD.DAT of one such line before it refused it. Each is refused
// now as soon as a line is longer than the door holds, or more of
// PCBOARD.DAT is read than its 150 items take, or read only as far as the
// door needs (a USERS file of 100 MB), and the door's peak memory stays
// within 1 MB of a normal run's.
TEST(FaultsHostileBoardFiles, MemoryStaysWithinAMegabyteOfANormalRun) {
  constexpr std::int64_t kMegabytes = 1024 * 1024;
  // A file of `size` bytes made at once as a hole, after `head`.
  auto sized = [](const std::string& path, const std::string& head, std::int64_t size) {
    std::ofstream(path, std::ios::binary) << head;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
  };
  struct Case {
    const char* title;
    std::function<void(const TempDir&, TestBoard&)> change;  // once the board is written
    std::string
        told;  // standard error after "kravmsgs: ", {dir} the board's; empty for a normal run
  };
  std::string lines_of_32000;
  for (int n = 0; n < 150; ++n) lines_of_32000 += std::string(32000, 'x') + "\r\n";
  const Case cases[] = {
      {"a normal run", [](const TempDir&, TestBoard&) {}, ""},
      {"PCBOARD.DAT of one line of 50 MB",
       [&](const TempDir& dir, TestBoard&) { sized(dir.file("PCBOARD.DAT"), "", 50 * kMegabytes); },
       "failure 6 in line 60044: {dir}/PCBOARD.DAT: an item longer than 32767 bytes"},
      {"PCBOARD.DAT of 150 lines of 32000 bytes",
       [&](const TempDir& dir, TestBoard&) { dir.write("PCBOARD.DAT", lines_of_32000); },
       "failure 6 in line 60044: {dir}/PCBOARD.DAT: more is read of it than its first 65536 bytes"},
      {"a configuration file whose first line is 50 MB",
       [&](const TempDir& dir, TestBoard&) {
         sized(dir.file("KRAVMSGS.CFG"), "", 50 * kMegabytes);
       },
       "failure 6 in line 60040: KRAVMSGS.CFG: a line longer than 32767 bytes"},
      {"PCBOARD.SYS of 100 MB",
       [&](const TempDir& dir, TestBoard& board) {
         sized(dir.file("PCBOARD.SYS"), board.drop.encode(), 100 * kMegabytes);
       },
       "{dir}/PCBOARD.SYS: 104857600 bytes, over the 32767 one record can hold"},
      {"a USERS file of 100 MB",
       [&](const TempDir& dir, TestBoard&) {
         std::filesystem::resize_file(dir.file("USERS"), 100 * kMegabytes);
       },
       ""},
  };
  long normal_kb = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    TestBoard board;
    remote_caller(board);
    board.write(dir);
    c.change(dir, board);
    SocketPair line;
    Pipe errors;
    Pipe peak;
    ChildSetup setup =
        door_setup(dir, {"MORVANE_SOCKET=3"}, {{3, line.door.get()}, {2, errors.write_end.get()}});
    morvane::testing_support::measure_peak_memory(setup, MORVANE_PEAK_MEMORY, peak.write_end.get());
    ChildProcess door(setup);
    ASSERT_TRUE(door.started());
    line.door.reset();
    errors.write_end.reset();
    peak.write_end.reset();
    door.collect(line.caller.get());
    door.collect(errors.read_end.get());
    door.collect(peak.read_end.get());
    ASSERT_TRUE(door.wait(kRunTimeoutMs).has_value());
    const std::string& told = door.collected(errors.read_end.get());
    if (c.told.empty()) {
      EXPECT_EQ(told, "");
      EXPECT_NE(door.collected(line.caller.get()).find(" reloads . . ."), std::string::npos);
    } else {
      std::string expected = c.told;
      if (const std::size_t at = expected.find("{dir}"); at != std::string::npos)
        expected.replace(at, 5, dir.path().string());
      EXPECT_EQ(told, "kravmsgs: " + expected + "\n");
    }
    const long kb = morvane::testing_support::peak_memory_kb(door.collected(peak.read_end.get()));
    ASSERT_GT(kb, 0);
    if (normal_kb < 0) normal_kb = kb;
    EXPECT_LE(kb, normal_kb + 1024) << "KB, against " << normal_kb << " KB in a normal run";
  }
}

// A disk full to the last block: this test's own small tmpfs, in a mount
// namespace of the test process's own (so nothing is left mounted, whatever
// happens), where the system lets it mount one; else only the log is put on
// /dev/full. The run still ends; a failure's entry, which MORVANE.ERR cannot
// take, reaches standard error whole; PCBOARD.SYS, written back in place, is
// never left half written.
class FullDisk {
 public:
  explicit FullDisk(const morvane::testing::TempDir& dir) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return;
    mounted_ = mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    if (mounted_) path_ = dir.path().string();
  }
  ~FullDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool mounted() const { return mounted_; }
  // Takes every block left.
  void fill(const morvane::testing::TempDir& dir) const {
    const int fd = open(dir.file("FILLER").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
  }

 private:
  bool mounted_ = false;
  std::string path_;
};

TEST(FaultsFullDisk, RunEndsTheEntryReachesStandardErrorThePcboardSysIsWhole) {
  struct Case {
    const char* title;
    std::size_t data_items;  // PCBOARD.DAT cut short: a report and a log entry
  };
  const Case cases[] = {{"a failure to log", 149}, {"a run that ends normally", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing::TempDir dir;
    FullDisk disk(dir);
    TestBoard board;
    remote_caller(board);
    if (c.data_items != 0) board.data.items.resize(c.data_items);
    board.write(dir);
    if (disk.mounted()) {
      disk.fill(dir);
    } else {
      if (c.data_items == 0) continue;  // without a full disk, only the log can be shown
      std::filesystem::create_symlink("/dev/full", dir.path() / "MORVANE.ERR");
    }
    SocketRun run(dir);
    ASSERT_TRUE(run.door.started());
    expect_exit(run.door.wait(kRunTimeoutMs), 0);
    const std::string& told = run.told();
    const std::string drop = dir.read("PCBOARD.SYS");
    if (c.data_items != 0) {
      // The report's own line, then the entry, whole, on a line of its own.
      const std::string told_entry = "kravmsgs: MORVANE.ERR: No space left on device; not logged: ";
      const std::size_t at = told.find(told_entry);
      ASSERT_NE(at, std::string::npos) << told;
      EXPECT_TRUE(at == 0 || told[at - 1] == '\n') << told;
      const std::string entry = told.substr(at + told_entry.size());
      EXPECT_EQ(morvane::testing_support::log_entry_at(
                    entry, "KravMsgs MORVNE35 Sub Error  62 At Line  60044") +
                    1,
                entry.size())
          << told;
      EXPECT_EQ(entry.back(), '\n');
      EXPECT_EQ(drop, board.drop.encode());
      if (disk.mounted()) {
        EXPECT_EQ(dir.read("MORVANE.ERR"), "") << "a piece of an entry";
      }
    } else {
      EXPECT_EQ(told, "");
      EXPECT_EQ(drop, written_back(board.drop));
    }
  }
}

// A sysop's terminal that stops reading (a remote session frozen; here its
// output is stopped, which holds every byte back at once) as the door's
// standard input, output and error, at the node, with the caller on a
// socket. A run refused at start-up, or ended by a report while starting,
// writes the local screen's text to standard output and its lines to
// standard error at its end: with blocking writes the door sat in the first
// for as long as the terminal took nothing, and the caller's line stayed
// held. Now the run ends while the terminal is still frozen, the caller's
// line is let go, and the terminal's mode is as it was.
TEST(FaultsFrozenSysopTerminal, ARefusedOrFailedRunEndsAndLetsTheCallerGo) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.title);
    morvane::tools::PseudoTerminal sysop;
    if (!sysop.ok()) GTEST_SKIP() << "no pseudo-terminal";
    morvane::testing::TempDir dir;
    write_board(ending, dir);
    SocketPair line;
    ASSERT_GE(line.caller.get(), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(sysop.terminal(), &before), 0);
    ASSERT_EQ(tcflow(sysop.terminal(), TCOOFF), 0);
    ChildSetup setup = door_setup(
        dir, {"MORVANE_SOCKET=3", "TERM=xterm-256color"},
        {{0, sysop.terminal()}, {1, sysop.terminal()}, {2, sysop.terminal()}, {3, line.door.get()}},
        ending.words);
    setup.controlling_terminal = 0;
    ChildProcess door(setup);
    ASSERT_TRUE(door.started());
    line.door.reset();
    door.collect(line.caller.get());
    expect_exit(door.wait(kRunTimeoutMs), ending.code);
    EXPECT_EQ(door.collected(line.caller.get()).find("kravmsgs:"), std::string::npos);
    ASSERT_EQ(tcflow(sysop.terminal(), TCOON), 0);
    termios after{};
    ASSERT_EQ(tcgetattr(sysop.terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal's own mode is back";
    EXPECT_EQ(after.c_iflag, before.c_iflag);
  }
}

}  // namespace
