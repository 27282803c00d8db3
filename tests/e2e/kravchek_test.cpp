// The real kravchek binary, run as the board's batch files run it: the bytes
// it writes, its exit code, and the tracking flag after each run.
//
// Each test uses a flag of its own (MORVANE_FLAG), a shared-memory object or
// a file, reads and writes it directly as another program on the machine
// would, and removes it afterwards.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "tests/support/child_process.h"
#include "tests/support/test_board.h"

extern char** environ;

namespace {

// The opening and closing of every run, and the lines in between.
const std::string kOpening = "\x1b[0m \r\n";
const std::string kClosing = "\x1b[0m";
const std::string kShowsOn =
    "\x1b[0;1;37;40mThe Tracking Flag Is Currently \x1b[0;5;32;40m O N !\r\n";
const std::string kShowsOff =
    "\x1b[0;1;37;40mThe Tracking Flag Is Currently \x1b[0;5;31;40m O F F !\r\n";
const std::string kMissing = "\x1b[0;1;37;40mInput Parameter(s) Missing - Aborting\r\n";
const std::string kInvalid = "\x1b[0;1;37;40mInvalid Parameters Passed - Aborting\r\n";
const std::string kUnreachable = "\x1b[0;1;37;40mUnExpected Error Code:  90 in line  0\r\n";

std::string run_bytes(const std::string& shown) {
  return kOpening + shown + kClosing;
}

// The two forms of the flag: the machine's shared-memory object, or a file
// in a folder the nodes share.
enum class FlagKind { kMemory, kFile };

const char* describe(FlagKind kind) {
  return kind == FlagKind::kMemory ? "shared-memory flag" : "file flag";
}

// A tracking flag of the test's own, seen from outside the utility.
class TestFlag {
 public:
  explicit TestFlag(FlagKind kind = FlagKind::kMemory) : kind_(kind) {
    static std::atomic<int> made{0};
    if (kind_ == FlagKind::kMemory) {
      name_ = "/morvane-test-" + std::to_string(getpid()) + "-" + std::to_string(made++);
      shm_unlink(name_.c_str());
    } else {
      folder_.emplace();
      name_ = folder_->file("KRAVFLAG.DAT");
    }
  }
  ~TestFlag() {
    if (kind_ == FlagKind::kMemory) shm_unlink(name_.c_str());
  }
  TestFlag(const TestFlag&) = delete;
  TestFlag& operator=(const TestFlag&) = delete;

  // The MORVANE_FLAG value, and where the flag lives in the file system.
  const std::string& name() const { return name_; }
  std::string path() const { return kind_ == FlagKind::kMemory ? "/dev/shm" + name_ : name_; }
  // The folder of a file flag; empty for the shared-memory one.
  std::string folder() const { return folder_ ? folder_->path().string() : ""; }

  // Creates the one-byte object when needed and writes the byte.
  void set(std::uint8_t value) const {
    if (kind_ == FlagKind::kFile) {
      folder_->write("KRAVFLAG.DAT", std::string(1, static_cast<char>(value)));
      return;
    }
    int fd = shm_open(name_.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0) << name_;
    ASSERT_EQ(ftruncate(fd, 1), 0);
    void* mapping = mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(mapping, MAP_FAILED);
    *static_cast<volatile std::uint8_t*>(mapping) = value;
    munmap(mapping, 1);
  }

  // The byte, or nothing when no program has created the flag.
  std::optional<std::uint8_t> value() const {
    if (kind_ == FlagKind::kFile) {
      if (!folder_->exists("KRAVFLAG.DAT")) return std::nullopt;
      std::string bytes = folder_->read("KRAVFLAG.DAT");
      if (bytes.size() != 1) return std::nullopt;
      return static_cast<std::uint8_t>(bytes[0]);
    }
    int fd = shm_open(name_.c_str(), O_RDONLY, 0);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    fstat(fd, &status);
    if (status.st_size < 1) {
      close(fd);
      return std::nullopt;
    }
    void* mapping = mmap(nullptr, 1, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (mapping == MAP_FAILED) return std::nullopt;
    std::uint8_t byte = *static_cast<volatile std::uint8_t*>(mapping);
    munmap(mapping, 1);
    return byte;
  }

  // The access mode of the flag, or nothing when there is none.
  std::optional<mode_t> mode() const {
    struct stat status {};
    if (stat(path().c_str(), &status) != 0) return std::nullopt;
    return status.st_mode & 07777;
  }

 private:
  FlagKind kind_;
  std::optional<morvane::testing::TempDir> folder_;
  std::string name_;
};

const FlagKind kBothKinds[] = {FlagKind::kMemory, FlagKind::kFile};

// The environment of this test with MORVANE_FLAG replaced (or removed when
// `flag_name` is empty), plus `extra` entries.
std::vector<std::string> environment(const std::string& flag_name,
                                     const std::vector<std::string>& extra = {}) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (text.rfind("MORVANE_FLAG=", 0) == 0) continue;
    entries.push_back(text);
  }
  if (!flag_name.empty()) entries.push_back("MORVANE_FLAG=" + flag_name);
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// The exit code of a child that could not take on the account it was to run
// under.
constexpr int kNoSuchAccount = 125;

// Starts `program` with `args` and `env`, standard output on `out`, standard
// error on `err` and standard input on /dev/null. With a `barrier` read end
// the child waits until every write end is closed, then starts the program.
// With an `account` the program runs as that user, in that user's group
// only.
pid_t start(std::vector<std::string> args, std::vector<std::string> env, int out, int err,
            int barrier_read = -1, int barrier_write = -1, const passwd* account = nullptr) {
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    if (account != nullptr && (setgroups(0, nullptr) != 0 || setgid(account->pw_gid) != 0 ||
                               setuid(account->pw_uid) != 0)) {
      _exit(kNoSuchAccount);
    }
    if (barrier_read >= 0) {
      close(barrier_write);
      char ignored;
      while (read(barrier_read, &ignored, 1) < 0 && errno == EINTR) {
      }
    }
    dup2(null_input, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(null_input);
  return pid;
}

// Everything readable from `fd` until its far end is closed (a pipe's end of
// file, or a pseudo-terminal's EIO once its last slave is gone).
std::string drain(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

int exit_code_of(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

struct RunResult {
  std::string output;
  std::string errors;
  int exit_code;
};

// One run of `program args...`, standard output and error through pipes; as
// `account` when one is given.
RunResult run_program(std::vector<std::string> args, const std::vector<std::string>& env,
                      const passwd* account = nullptr) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {"", "pipe failed", -1};
  pid_t pid = start(std::move(args), env, out[1], err[1], -1, -1, account);
  close(out[1]);
  close(err[1]);
  // The errors are few; the output is drained first, then the errors.
  RunResult run{drain(out[0]), drain(err[0]), exit_code_of(pid)};
  close(out[0]);
  close(err[0]);
  return run;
}

std::vector<std::string> kravchek_args(const std::vector<std::string>& words) {
  std::vector<std::string> args{MORVANE_KRAVCHEK};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

RunResult run_kravchek(const std::vector<std::string>& words, const std::string& flag_name) {
  return run_program(kravchek_args(words), environment(flag_name));
}

struct RunCase {
  const char* title;
  std::vector<std::string> words;      // the arguments, as a batch file passes them
  std::optional<std::uint8_t> before;  // nothing: no flag object yet
  std::string shown;                   // between the opening and the closing
  int exit_code;
  std::optional<std::uint8_t> after;  // nothing: still no flag object
};

TEST(KravchekRun, EveryKeywordAndEdge) {
  const RunCase cases[] = {
      {"DISPLAY, flag off", {"DISPLAY"}, 0, kShowsOff, 0, 0},
      {"DISPLAY, flag on", {"DISPLAY"}, 255, kShowsOn, 0, 255},
      {"DISPLAY, flag 1 from elsewhere", {"DISPLAY"}, 1, kShowsOn, 0, 1},
      {"DISPLAY, no flag yet: created off", {"DISPLAY"}, std::nullopt, kShowsOff, 0, 0},
      {"display in lower case", {"display"}, 0, kShowsOff, 0, 0},
      {"DiSpLaY, mixed case, more words", {"DiSpLaY", "all", "of", "it"}, 128, kShowsOn, 0, 128},
      {"FLAGON, flag off", {"FLAGON"}, 0, "", 0, 255},
      {"FLAGON, no flag yet", {"FLAGON"}, std::nullopt, "", 0, 255},
      {"flagon in lower case", {"flagon"}, 0, "", 0, 255},
      {"FLAGON NOW: the extra word is ignored", {"FLAGON", "NOW"}, 0, "", 0, 255},
      {"FLAGON in one argument with a blank", {"FLAGON NOW"}, 0, "", 0, 255},
      {"FLAGON, flag on", {"FLAGON"}, 255, "", 16, 255},
      {"FLAGON, flag 1 from elsewhere", {"FLAGON"}, 1, "", 16, 1},
      {"FLAGOFF, flag on", {"FLAGOFF"}, 255, "", 0, 0},
      {"FLAGOFF, flag already off", {"FLAGOFF"}, 0, "", 0, 0},
      {"FLAGOFF, flag 1 from elsewhere", {"FLAGOFF"}, 1, "", 0, 0},
      {"fLaGoFf after leading blanks", {"   fLaGoFf"}, 7, "", 0, 0},
      {"nothing given", {}, 255, kMissing, 16, 255},
      {"nothing given, no flag: none is made", {}, std::nullopt, kMissing, 16, std::nullopt},
      {"blanks only", {"   "}, 0, kMissing, 16, 0},
      {"an empty argument", {""}, 0, kMissing, 16, 0},
      {"DISP: no abbreviations", {"DISP"}, 0, kInvalid, 16, 0},
      {"FLAGONX", {"FLAGONX"}, 0, kInvalid, 16, 0},
      {"FLAGOF", {"FLAGOF"}, 255, kInvalid, 16, 255},
      {"a tab is not a separator", {"FLAGON\tNOW"}, 0, kInvalid, 16, 0},
      {"a comma is part of the word", {"FLAGON,"}, 0, kInvalid, 16, 0},
      {"only the first word counts", {"HELLO", "FLAGON"}, 0, kInvalid, 16, 0},
      {"unknown word, no flag: none is made", {"X"}, std::nullopt, kInvalid, 16, std::nullopt},
      {"code page letters are not upper-cased", {"FLAGO\x8e"}, 0, kInvalid, 16, 0},
  };
  for (FlagKind kind : kBothKinds) {
    for (const RunCase& c : cases) {
      SCOPED_TRACE(std::string(describe(kind)) + ": " + c.title);
      TestFlag flag(kind);
      if (c.before) flag.set(*c.before);
      RunResult run = run_kravchek(c.words, flag.name());
      EXPECT_EQ(run.output, run_bytes(c.shown));
      EXPECT_EQ(run.errors, "");
      EXPECT_EQ(run.exit_code, c.exit_code);
      EXPECT_EQ(flag.value(), c.after);
    }
  }
}

// The usage and the version for a person at a shell: on standard output,
// exit code 0, and the flag left alone.
TEST(KravchekRun, HelpAndVersionAreForAPerson) {
  struct Case {
    std::vector<std::string> words;
    std::string output_starts;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: kravchek DISPLAY | FLAGON | FLAGOFF\n"},
      {{"--version"}, "kravchek (Morvane) 3.6\n"},
      {{"--help", "FLAGON"}, "Usage: kravchek "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    TestFlag flag;
    RunResult run = run_kravchek(c.words, flag.name());
    EXPECT_EQ(run.output.substr(0, c.output_starts.size()), c.output_starts);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(flag.value(), std::nullopt);
  }
}

// One flag through a row of separate runs: the flag keeps its value between
// them, as a later run of the batch file needs.
TEST(KravchekRun, FlagKeepsItsValueFromRunToRun) {
  struct Step {
    std::vector<std::string> words;
    std::string shown;
    int exit_code;
    std::uint8_t after;
  };
  const Step steps[] = {
      {{"FLAGON"}, "", 0, 255}, {{"FLAGON"}, "", 16, 255},      {{"DISPLAY"}, kShowsOn, 0, 255},
      {{"FLAGOFF"}, "", 0, 0},  {{"DISPLAY"}, kShowsOff, 0, 0}, {{"FLAGOFF"}, "", 0, 0},
      {{"flagon"}, "", 0, 255},
  };
  for (FlagKind kind : kBothKinds) {
    TestFlag flag(kind);
    int number = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(describe(kind)) + ", step " + std::to_string(++number));
      RunResult run = run_kravchek(step.words, flag.name());
      EXPECT_EQ(run.output, run_bytes(step.shown));
      EXPECT_EQ(run.exit_code, step.exit_code);
      EXPECT_EQ(flag.value(), step.after);
    }
  }
}

// A flag that cannot be reached goes to the failure handler, whatever the
// keyword; the parameter errors come first, as they need no flag.
TEST(KravchekRun, UnreachableFlagIsAnUnexpectedError) {
  const std::string names[] = {"/morvane/flag/with/slashes", "/" + std::string(300, 'f')};
  for (const std::string& name : names) {
    for (const char* keyword : {"DISPLAY", "FLAGON", "FLAGOFF", "flagon now"}) {
      SCOPED_TRACE(name.substr(0, 30) + " " + keyword);
      RunResult run = run_kravchek({keyword}, name);
      EXPECT_EQ(run.output, run_bytes(kUnreachable));
      EXPECT_EQ(run.exit_code, 16);
    }
    RunResult missing = run_kravchek({}, name);
    EXPECT_EQ(missing.output, run_bytes(kMissing));
    EXPECT_EQ(missing.exit_code, 16);
  }
}

// Root may write any flag: as root, the runs are made as the account
// nobody, which the flag's mode refuses as it refuses its owner.
TEST(KravchekRun, FlagWithoutWritePermissionIsAnUnexpectedErrorAndStaysAsItWas) {
  const passwd* account = geteuid() == 0 ? getpwnam("nobody") : nullptr;
  if (geteuid() == 0 && account == nullptr)
    GTEST_SKIP() << "root may write any flag, and there is no account nobody to run as";
  TestFlag flag;
  flag.set(0);
  ASSERT_EQ(chmod(("/dev/shm" + flag.name()).c_str(), 0400), 0);
  for (const char* keyword : {"FLAGON", "FLAGOFF", "DISPLAY"}) {
    SCOPED_TRACE(keyword);
    RunResult run = run_program(kravchek_args({keyword}), environment(flag.name()), account);
    if (run.exit_code == kNoSuchAccount) GTEST_SKIP() << "cannot switch to the account nobody";
    EXPECT_EQ(run.output, run_bytes(kUnreachable));
    EXPECT_EQ(run.exit_code, 16);
    EXPECT_EQ(flag.value(), 0);
  }
}

// A file flag is written only when it is one: an ordinary file of one byte
// (or none yet, as another node has just made it), with one name, of this
// account or root, opened without following a symbolic link. Anything else
// in its place (the byte 0 of a password file's copy was overwritten
// through a symbolic link) is failure 90 with a line that names it, and is
// left byte for byte as it was.
TEST(KravchekFlagFile, AnythingButAFlagIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* title;
    const char* why;  // the line's reason
    bool needs_root;
  };
  const Case cases[] = {
      {"a symbolic link to a file", "a symbolic link", false},
      {"a symbolic link to nothing", "a symbolic link", false},
      {"a second name of a file (a hard link)", "a file with another name too (a hard link)",
       false},
      {"another account's file", "owned by uid 12345, neither this account nor root", true},
      {"a file of another size", "1024 bytes, where a flag holds one", false},
      {"a named pipe", "not an ordinary file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.needs_root && geteuid() != 0) continue;  // only root gives a file away
    morvane::testing::TempDir dir;
    const std::string flag = dir.file("KRAVFLAG.DAT");
    const std::string title = c.title;
    if (title == "a symbolic link to a file") {
      dir.write("passwd", "root:$6$salt$hash:0:0:root:/root:/bin/bash\n");
      ASSERT_EQ(symlink(dir.file("passwd").c_str(), flag.c_str()), 0);
    } else if (title == "a symbolic link to nothing") {
      ASSERT_EQ(symlink(dir.file("made-through-the-link").c_str(), flag.c_str()), 0);
    } else if (title == "a second name of a file (a hard link)") {
      dir.write("passwd", "\x01");
      ASSERT_EQ(link(dir.file("passwd").c_str(), flag.c_str()), 0);
    } else if (title == "another account's file") {
      dir.write("KRAVFLAG.DAT", std::string(1, '\0'));
      ASSERT_EQ(chown(flag.c_str(), 12345, 12345), 0);
    } else if (title == "a file of another size") {
      dir.write("KRAVFLAG.DAT", std::string(1024, 'A'));
    } else {
      ASSERT_EQ(mkfifo(flag.c_str(), 0600), 0);
    }
    const std::map<std::string, std::string> before =
        morvane::testing_support::folder_snapshot(dir);
    for (const char* keyword : {"FLAGON", "FLAGOFF", "DISPLAY"}) {
      SCOPED_TRACE(keyword);
      RunResult run = run_kravchek({keyword}, flag);
      EXPECT_EQ(run.output, run_bytes(kUnreachable));
      EXPECT_EQ(run.exit_code, 16);
      EXPECT_EQ(run.errors,
                "kravchek: failure 90: " + flag + ": " + c.why + ", not a flag; left as it is\n");
    }
    EXPECT_EQ(morvane::testing_support::folder_snapshot(dir), before) << "a file was changed";
    struct stat status {};
    ASSERT_EQ(lstat(flag.c_str(), &status), 0);
    if (title.rfind("a symbolic link", 0) == 0) {
      EXPECT_TRUE(S_ISLNK(status.st_mode));
    }
    EXPECT_FALSE(dir.exists("made-through-the-link"));
  }
}

// Another account took the shared-memory flag's name first, with a mode
// that lets no node in: the nodes are told so, and what to set instead.
TEST(KravchekAccess, ASharedMemoryNameTakenByAnotherAccountIsToldSo) {
  const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
  if (nobody == nullptr) GTEST_SKIP() << "needs root and the account nobody";
  TestFlag flag;
  flag.set(0);
  ASSERT_EQ(chown(flag.path().c_str(), 12345, 12345), 0);
  ASSERT_EQ(chmod(flag.path().c_str(), 0600), 0);
  RunResult run = run_program(kravchek_args({"FLAGON"}), environment(flag.name()), nobody);
  if (run.exit_code == kNoSuchAccount) GTEST_SKIP() << "cannot switch to the account nobody";
  EXPECT_EQ(run.output, run_bytes(kUnreachable));
  EXPECT_EQ(run.exit_code, 16);
  EXPECT_EQ(run.errors, "kravchek: failure 90: " + flag.name() +
                            ": the shared-memory flag is taken by another account (uid 12345), "
                            "which may be anyone's; set MORVANE_FLAG to a file in a folder the "
                            "board owns (for example /srv/bbs/KRAVFLAG.DAT)\n");
  EXPECT_EQ(flag.value(), 0);
}

// Another program created the object but has not sized it yet: the byte is
// added, off, and nothing faults.
TEST(KravchekRun, FlagObjectWithoutItsByteIsGivenOne) {
  TestFlag flag;
  int fd = shm_open(flag.name().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  RunResult run = run_kravchek({"FLAGON"}, flag.name());
  EXPECT_EQ(run.output, run_bytes(""));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(flag.value(), 255);
}

// Without MORVANE_FLAG the machine's own flag is used. DISPLAY only reads it,
// so the test may look without disturbing a board on this machine.
TEST(KravchekRun, MachineFlagByDefault) {
  const char* kMachineFlag = "/morvane-flag-04ff";
  int existing = shm_open(kMachineFlag, O_RDONLY, 0);
  bool was_there = existing >= 0;
  if (was_there) close(existing);
  for (const std::vector<std::string>& env :
       {environment(""), environment("", {"MORVANE_FLAG="})}) {
    RunResult run = run_program(kravchek_args({"DISPLAY"}), env);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.output == run_bytes(kShowsOn) || run.output == run_bytes(kShowsOff))
        << run.output;
    int made = shm_open(kMachineFlag, O_RDONLY, 0);
    EXPECT_GE(made, 0) << "the machine's flag was not used";
    if (made >= 0) close(made);
  }
  if (!was_there) shm_unlink(kMachineFlag);
}

// Many nodes setting the flag at the same moment: exactly one gets in, round
// after round. The file flag is the one nodes on several machines share.
TEST(KravchekRace, ExactlyOneFlagonWins) {
  struct Case {
    FlagKind kind;
    int racers;
    int rounds;
  };
  const Case cases[] = {{FlagKind::kMemory, 50, 40}, {FlagKind::kFile, 50, 20}};
  for (const Case& c : cases) {
    TestFlag flag(c.kind);
    std::vector<std::string> env = environment(flag.name());
    for (int round = 1; round <= c.rounds; ++round) {
      SCOPED_TRACE(std::string(describe(c.kind)) + ", round " + std::to_string(round));
      flag.set(0);
      int barrier[2];
      ASSERT_EQ(pipe2(barrier, O_CLOEXEC), 0);
      std::vector<pid_t> racers;
      std::vector<int> outputs;
      for (int i = 0; i < c.racers; ++i) {
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        racers.push_back(
            start(kravchek_args({"FLAGON"}), env, out[1], out[1], barrier[0], barrier[1]));
        close(out[1]);
        outputs.push_back(out[0]);
      }
      close(barrier[0]);
      close(barrier[1]);  // every racer is released at once
      int winners = 0;
      for (std::size_t i = 0; i < racers.size(); ++i) {
        EXPECT_EQ(drain(outputs[i]), run_bytes("")) << "racer " << i;
        close(outputs[i]);
        int code = exit_code_of(racers[i]);
        if (code == 0) {
          ++winners;
        } else {
          EXPECT_EQ(code, 16) << "racer " << i;
        }
      }
      EXPECT_EQ(winners, 1);
      EXPECT_EQ(flag.value(), 255);
    }
  }
}

// The umask of an account that shares its files with no one, while a test
// runs.
struct StrictUmask {
  StrictUmask() : before(umask(077)) {}
  ~StrictUmask() { umask(before); }
  StrictUmask(const StrictUmask&) = delete;
  StrictUmask& operator=(const StrictUmask&) = delete;
  mode_t before;
};

// A new flag can be read and written from every account, whatever the umask
// of the one that made it, or has the mode MORVANE_FLAG_MODE gives; a flag
// that is there keeps its mode.
TEST(KravchekAccess, NewFlagTakesItsModeWhateverTheUmask) {
  struct Case {
    const char* title;
    std::vector<std::string> settings;
    mode_t mode;
  };
  const Case cases[] = {
      {"no mode setting", {}, 0666},
      {"an empty mode setting", {"MORVANE_FLAG_MODE="}, 0666},
      {"MORVANE_FLAG_MODE=0660", {"MORVANE_FLAG_MODE=0660"}, 0660},
      {"MORVANE_FLAG_MODE=600", {"MORVANE_FLAG_MODE=600"}, 0600},
  };
  StrictUmask strict;
  for (FlagKind kind : kBothKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(describe(kind)) + ": " + c.title);
      TestFlag flag(kind);
      RunResult run = run_program(kravchek_args({"DISPLAY"}), environment(flag.name(), c.settings));
      EXPECT_EQ(run.output, run_bytes(kShowsOff));
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(flag.mode(), c.mode);
      EXPECT_EQ(flag.value(), 0);

      // Made already: a later run with another mode changes nothing.
      run = run_program(kravchek_args({"FLAGON"}),
                        environment(flag.name(), {"MORVANE_FLAG_MODE=0644"}));
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(flag.mode(), c.mode);
      EXPECT_EQ(flag.value(), 255);
    }
  }
}

// A mode setting that is no octal access mode the flag can have is refused as
// an unexpected error, told on standard error, and no flag is made.
TEST(KravchekAccess, BadModeSettingIsRefused) {
  const char* values[] = {"abc", "0999", "0o660", "00660", "07777", "1777", "0400", "-660"};
  for (FlagKind kind : kBothKinds) {
    for (const char* value : values) {
      SCOPED_TRACE(std::string(describe(kind)) + ": " + value);
      TestFlag flag(kind);
      const std::string setting = std::string("MORVANE_FLAG_MODE=") + value;
      RunResult run = run_program(kravchek_args({"FLAGON"}), environment(flag.name(), {setting}));
      EXPECT_EQ(run.output, run_bytes(kUnreachable));
      EXPECT_EQ(run.exit_code, 16);
      EXPECT_EQ(run.errors,
                "kravchek: failure 90: " + setting + ": not an octal mode from 0600 to 0777\n");
      EXPECT_EQ(flag.mode(), std::nullopt);
    }
  }
}

// Nodes under different accounts: the sysop's account makes the flag under a
// strict umask, and a node running as another account sets and clears it.
TEST(KravchekAccess, FlagonFromASecondAccount) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "cannot switch accounts here";
  StrictUmask strict;
  for (FlagKind kind : kBothKinds) {
    SCOPED_TRACE(describe(kind));
    TestFlag flag(kind);
    if (kind == FlagKind::kFile) {
      ASSERT_EQ(chmod(flag.folder().c_str(), 0711), 0);
    }
    RunResult made = run_kravchek({"DISPLAY"}, flag.name());
    ASSERT_EQ(made.exit_code, 0);

    struct Step {
      const char* keyword;
      int exit_code;
      std::uint8_t after;
    };
    for (const Step& step :
         {Step{"FLAGON", 0, 255}, Step{"FLAGON", 16, 255}, Step{"FLAGOFF", 0, 0}}) {
      SCOPED_TRACE(step.keyword);
      int out[2];
      ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
      pid_t pid = start(kravchek_args({step.keyword}), environment(flag.name()), out[1], out[1], -1,
                        -1, nobody);
      close(out[1]);
      std::string output = drain(out[0]);
      close(out[0]);
      int code = exit_code_of(pid);
      if (code == kNoSuchAccount) GTEST_SKIP() << "cannot switch to the account nobody";
      EXPECT_EQ(output, run_bytes(""));
      EXPECT_EQ(code, step.exit_code);
      EXPECT_EQ(flag.value(), step.after);
    }
  }
}

// Output sent to a file is byte for byte what a terminal receives: nothing is
// translated or left out for either.
TEST(KravchekOutput, FileGetsTheBytesATerminalGets) {
  termios raw{};
  cfmakeraw(&raw);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
    GTEST_SKIP() << "no pseudo-terminal";
  }
  close(master);
  close(slave);

  morvane::testing::TempDir dir;
  const std::vector<std::string> commands[] = {{"DISPLAY"}, {"FLAGON"}, {"FLAGON"},  {"DISPLAY"},
                                               {"FLAGOFF"}, {},         {"NONSENSE"}};
  TestFlag terminal_flag;
  TestFlag file_flag;
  for (const auto& words : commands) {
    SCOPED_TRACE(words.empty() ? "(nothing)" : words[0]);

    ASSERT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    pid_t pid = start(kravchek_args(words), environment(terminal_flag.name()), slave, slave);
    close(slave);
    std::string on_terminal = drain(master);
    int terminal_code = exit_code_of(pid);
    close(master);

    int file = open(dir.file("out").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    pid = start(kravchek_args(words), environment(file_flag.name()), file, file);
    int file_code = exit_code_of(pid);
    close(file);
    std::string in_file = dir.read("out");

    EXPECT_EQ(in_file, on_terminal);
    EXPECT_EQ(file_code, terminal_code);
    EXPECT_EQ(on_terminal.substr(0, kOpening.size()), kOpening);
  }
}

// Nobody reads the output (the pipe's reader is gone): the run still does
// its work and tells it by the exit code.
TEST(KravchekOutput, GoneReaderDoesNotStopTheRun) {
  struct Case {
    const char* keyword;
    std::uint8_t before;
    int exit_code;
    std::uint8_t after;
  };
  const Case cases[] = {{"FLAGON", 0, 0, 255},
                        {"FLAGON", 255, 16, 255},
                        {"FLAGOFF", 255, 0, 0},
                        {"DISPLAY", 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    TestFlag flag;
    flag.set(c.before);
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    close(out[0]);
    pid_t pid = start(kravchek_args({c.keyword}), environment(flag.name()), out[1], out[1]);
    close(out[1]);
    EXPECT_EQ(exit_code_of(pid), c.exit_code);
    EXPECT_EQ(flag.value(), c.after);
  }
}

// The sample batch file with stand-in doors: the guarded door runs while the
// flag is off and finds it on; the busy door runs while it is on.
class KravDoorScript : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("guarded",
               "#!/bin/sh\n"
               "echo \"guarded $*\" >> \"$LOG\"\n"
               "\"$KRAVCHEK\" DISPLAY >> \"$LOG\"\n"
               "exit \"${GUARDED_EXIT:-0}\"\n");
    dir_.write("busy", "#!/bin/sh\necho \"busy $*\" >> \"$LOG\"\n");
    chmod(dir_.file("guarded").c_str(), 0755);
    chmod(dir_.file("busy").c_str(), 0755);
  }

  std::vector<std::string> script_environment(const std::string& guarded_door,
                                              const std::vector<std::string>& extra) const {
    std::vector<std::string> settings = {
        "KRAVCHEK=" MORVANE_KRAVCHEK,   "KRAVMSGS=" + dir_.file("busy"),
        "KRAVMSGS_CONFIG=KRAVMSGS.CFG", "KRAV_DOOR=" + dir_.file(guarded_door),
        "LOG=" + dir_.file("log"),
    };
    settings.insert(settings.end(), extra.begin(), extra.end());
    return environment(flag_.name(), settings);
  }

  RunResult run_script(const std::vector<std::string>& args,
                       const std::string& guarded_exit = "0") {
    std::vector<std::string> command{"/bin/sh", kScript};
    command.insert(command.end(), args.begin(), args.end());
    return run_program(command, script_environment("guarded", {"GUARDED_EXIT=" + guarded_exit}));
  }

  static constexpr const char* kScript = MORVANE_SOURCE_DIR "/examples/krav-door.sh";

  std::string log() const { return dir_.exists("log") ? dir_.read("log") : ""; }

  morvane::testing::TempDir dir_;
  TestFlag flag_;
};

TEST_F(KravDoorScript, FlagOffRunsTheGuardedDoorAndClearsTheFlagAfter) {
  flag_.set(0);
  RunResult run = run_script({"NODE2"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(log(), "guarded NODE2\n" + run_bytes(kShowsOn));
  EXPECT_EQ(flag_.value(), 0);
}

TEST_F(KravDoorScript, FlagOnRunsTheBusyDoorAndLeavesTheFlag) {
  flag_.set(255);
  RunResult run = run_script({"NODE2"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(log(), "busy KRAVMSGS.CFG\n");
  EXPECT_EQ(flag_.value(), 255);
}

TEST_F(KravDoorScript, AFailingGuardedDoorStillClearsTheFlag) {
  flag_.set(0);
  RunResult run = run_script({}, "3");
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(log(), "guarded \n" + run_bytes(kShowsOn));
  EXPECT_EQ(flag_.value(), 0);
}

// The board hangs up the node its way: SIGHUP, SIGTERM five seconds later,
// SIGKILL five seconds after that, each to the batch file's own process, and
// the next one only while that still runs. However the guarded door takes
// the signals, the flag is off in the end; while the door still runs after
// SIGHUP, the node still holds it. The test keeps the board's five seconds
// between the signals: a script whose door ended at SIGHUP is then surely
// done with its FLAGOFF before SIGTERM would come, however slow the machine
// (kravchek under memcheck takes a second or more to start).
TEST_F(KravDoorScript, BoardsHangUpSequenceAlwaysClearsTheFlag) {
  constexpr int kSignalGapMs = 5000;
  constexpr int kEndTimeoutMs = 30000;
  // A door that tells on standard output what it reads and each signal it
  // gets, and ends at the signal ENDS_AT names or at the end of its input.
  dir_.write(
      "staying",
      "#!/bin/sh\n"
      "note() { echo \"door got $1\"; [ \"$ENDS_AT\" = \"$1\" ] && exit 1; interrupted=yes; }\n"
      "trap 'note HUP' HUP\n"
      "trap 'note TERM' TERM\n"
      "IFS= read -r line\n"
      "echo \"door read $line\"\n"
      "while interrupted=; IFS= read -r line || [ -n \"$interrupted\" ]; do :; done\n");
  chmod(dir_.file("staying").c_str(), 0755);

  struct Case {
    const char* title;
    const char* ends_at;
    std::string door_got;  // the signals the door was handed, in order
    bool killed;           // the script was ended by SIGKILL
    int exit_code;         // otherwise its exit code
  };
  const Case cases[] = {
      {"the door ends at SIGHUP", "HUP", "door got HUP\n", false, 129},
      {"the door stays through SIGHUP, ends at SIGTERM", "TERM", "door got HUP\ndoor got TERM\n",
       false, 143},
      {"the door stays through every signal", "none", "door got HUP\ndoor got TERM\n", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    flag_.set(0);
    int input[2];
    int output[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    morvane::testing_support::ChildSetup setup;
    setup.arguments = {"/bin/sh", kScript};
    setup.environment = script_environment("staying", {std::string("ENDS_AT=") + c.ends_at});
    setup.descriptors = {{0, input[0]}, {1, output[1]}, {2, output[1]}};
    morvane::testing_support::ChildProcess script(setup);
    ASSERT_TRUE(script.started());
    close(input[0]);
    close(output[1]);
    script.collect(output[0]);
    const std::string keys = "the caller's keys\n";
    ASSERT_EQ(write(input[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    ASSERT_TRUE(
        script.read_until_collected(output[0], "door read the caller's keys\n", kEndTimeoutMs))
        << script.collected(output[0]);
    EXPECT_EQ(flag_.value(), 255);

    for (int signal : {SIGHUP, SIGTERM, SIGKILL}) {
      if (script.status()) break;  // the batch file is gone: the board stops
      if (signal == SIGTERM) {
        EXPECT_EQ(flag_.value(), 255) << "the door still runs";
      }
      script.send_signal(signal);
      script.read_until([&] { return script.status().has_value(); }, kSignalGapMs);
    }
    ASSERT_TRUE(script.status().has_value()) << "the script outlived SIGKILL";
    EXPECT_EQ(flag_.value(), 0);
    const morvane::testing_support::ExitStatus& end = *script.status();
    if (c.killed) {
      EXPECT_TRUE(!end.exited && end.signal == SIGKILL) << describe(end);
    } else {
      EXPECT_TRUE(end.exited && end.code == c.exit_code) << describe(end);
    }

    // A door that outlived the script ends with its input.
    close(input[1]);
    EXPECT_TRUE(script.wait(kEndTimeoutMs).has_value());
    const std::string& shown = script.collected(output[0]);
    const std::size_t read_at = shown.find("door read ");
    ASSERT_NE(read_at, std::string::npos);
    // The door's lines, in order; the script's own kravchek FLAGOFF writes to
    // the same output at the same moment, so its bytes may come between them.
    const std::string after_read = shown.substr(shown.find('\n', read_at) + 1);
    std::string door_got;
    for (std::size_t at = after_read.find("door got "); at != std::string::npos;
         at = after_read.find("door got ", at + 1))
      door_got += after_read.substr(at, after_read.find('\n', at) + 1 - at);
    EXPECT_EQ(door_got, c.door_got) << shown;
    close(output[0]);
  }
}

}  // namespace
