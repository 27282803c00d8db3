// End signals that come while the sysop's shell runs: F5 at the node's own
// terminal, and F5 from a watcher (morvane-watch), while the example door
// holds the node lock at its menu. The shell ran on under the door's account
// after SIGTERM had ended the door, and SIGINT did not end the run at all;
// then the jobs the shell started, each in a process group of its own, ran
// on, holding the caller's line. Now every end signal ends the run as it
// does without a shell, and the shell whole with it: SIGHUP, then SIGTERM
// and SIGKILL for what stays; a watcher that hangs up ends its shell whole
// too, and the door goes on. Each run is judged by how the door ended, the
// sysop's terminal (its mode, whose the keyboard is, its screen), the
// node's watch socket and node-lock file, whether any process of the run
// is left, and what the shell's job held: no descriptor of the door's, no
// MORVANE_SOCKET.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/console_run.h"
#include "tests/support/door_run.h"
#include "tests/support/watch_run.h"

namespace {

using morvane::testing_support::ConsoleRun;
using morvane::testing_support::ExitStatus;
using morvane::testing_support::kF5;
using morvane::testing_support::kRunTimeoutMs;
using morvane::testing_support::WatchedNode;
using morvane::testing_support::Watcher;

const std::string kMenuPrompt = "Your choice (B,D,M,N,Q)?";
const std::string kInTheShell = "in the sysop shell";

enum class Where { kNodesTerminal, kWatchersTerminal };
enum class Shell { kLeavesOnHangUp, kIgnoresHangUp, kIgnoresHangUpAndTerminate };

// The watcher's hang-up in place of a signal: the door goes on.
constexpr int kWatcherHangsUp = 0;

struct Case {
  const char* title;
  Where where;
  Shell shell;
  int signal;
  bool hang_up_first = false;  // as boards send it: SIGHUP, then the signal
};

// The sysop's command processor: notes what a program it runs gets (the
// descriptors open in ls, which opens one more of its own, and the
// environment); with job control, as a sysop's interactive shell has it,
// it starts a job in the background (in a process group of its own), notes
// its own and the job's process numbers, leaves its terminal as an editor
// in the middle of its work does (no line editing, no echo), says it is
// there, and then waits on a job in the foreground as a sysop's command
// does. Signals the shell ignores its jobs ignore too.
std::string shell_script(Shell shell) {
  const char* traps = shell == Shell::kLeavesOnHangUp  ? ""
                      : shell == Shell::kIgnoresHangUp ? "trap '' HUP\n"
                                                       : "trap '' HUP TERM\n";
  return std::string("#!/bin/sh\n") + traps +
         "ls -l /proc/self/fd > program-fds.txt\n"
         "env > program-environment.txt\n"
         "set -m\n"
         "sleep 300 &\n"
         "echo $! > job.pid\n"
         "echo $$ > shell.pid\n"
         "stty -icanon -echo\n"
         "echo '" +
         kInTheShell +
         "'\n"
         "sleep 600\n";
}

// A process that has not ended (a zombie has).
bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Waits up to the run's time-out for `pid` to end; true once it has.
bool ends(pid_t pid) {
  const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (descriptor < 0) return !alive(pid);
  pollfd ended{descriptor, POLLIN, 0};
  poll(&ended, 1, kRunTimeoutMs);
  close(descriptor);
  return !alive(pid);
}

// The live processes of session `session`, the door's: every process of the
// run stays in it but the shell on a watcher's terminal, in a session of
// its own.
std::vector<pid_t> live_processes_of_session(pid_t session) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0 || getsid(pid) != session || !alive(pid)) continue;
    found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// The processes of session `session` still alive once each that was there
// has had the run's time-out to end: a process killed with the others may
// take a moment longer to go than the one a test waited for.
std::vector<pid_t> processes_left_of_session(pid_t session) {
  std::vector<pid_t> left = live_processes_of_session(session);
  for (int round = 0; round < 3 && !left.empty(); ++round) {
    for (pid_t pid : left) ends(pid);
    left = live_processes_of_session(session);
  }
  return left;
}

void send(pid_t door, const Case& c) {
  if (c.hang_up_first) {
    ASSERT_EQ(kill(door, SIGHUP), 0);
  }
  ASSERT_EQ(kill(door, c.signal), 0);
}

void expect_killed_by(const std::optional<ExitStatus>& status, int signal) {
  ASSERT_TRUE(status.has_value()) << "the door still runs";
  EXPECT_TRUE(!status->exited && status->signal == signal)
      << morvane::testing_support::describe(*status);
}

// The number in a file, or 0.
pid_t number_in(const morvane::testing::TempDir& dir, const std::string& name) {
  return dir.exists(name) ? static_cast<pid_t>(std::atoi(dir.read(name).c_str())) : 0;
}

// The process that started `pid`.
pid_t parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(text.c_str() + close + 4));
}

// The shell's and its job's process numbers once both are there, the shell
// shown on `screen` and the numbers written in `dir`; 0 when they do not
// come.
struct Started {
  pid_t shell = 0;
  pid_t job = 0;
};
Started shell_started(morvane::testing_support::ChildProcess& door,
                      const morvane::testing_support::VtermScreen& screen,
                      const morvane::testing::TempDir& dir) {
  door.read_until(
      [&] {
        return screen.text().find(kInTheShell) != std::string::npos &&
               number_in(dir, "shell.pid") > 0;
      },
      kRunTimeoutMs);
  if (screen.text().find(kInTheShell) == std::string::npos) return {};
  return {number_in(dir, "shell.pid"), number_in(dir, "job.pid")};
}

// A program the shell runs holds nothing of the door's: only its terminal
// as 0, 1 and 2 (and the folder ls reads), and no MORVANE_SOCKET. Under
// memcheck, its log of the shell's process is open there too.
void expect_nothing_of_the_door(const morvane::testing::TempDir& dir) {
  const std::string listed = dir.read("program-fds.txt");
  std::istringstream lines(listed);
  std::vector<std::string> others;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::size_t name = line.rfind(' ', arrow - 1) + 1;
    const int fd = std::atoi(line.c_str() + name);
    const std::string target = line.substr(arrow + 4);
    const bool ls_reads = target.rfind("/proc/", 0) == 0 && target.size() > 3 &&
                          target.compare(target.size() - 3, 3, "/fd") == 0;
    const bool memcheck_log = target.find("/memcheck/") != std::string::npos;
    if (fd > 2 && !ls_reads && !memcheck_log) others.push_back(line.substr(name));
  }
  EXPECT_EQ(others, std::vector<std::string>{})
      << "a descriptor of the door's in a program of the shell:\n"
      << listed;
  const std::string environment = dir.read("program-environment.txt");
  EXPECT_NE(environment.find("PATH="), std::string::npos) << environment;
  EXPECT_EQ(environment.find("MORVANE_SOCKET="), std::string::npos) << environment;
}

// What the shell left: none of its processes, none of the session, none of
// the shell's own session (a watcher's shell leads one).
void expect_nothing_left(const Started& started, pid_t session) {
  ASSERT_GT(started.shell, 0);
  ASSERT_GT(started.job, 0);
  for (pid_t pid : {started.shell, started.job}) {
    EXPECT_TRUE(ends(pid)) << "a process of the sysop's shell outlived it";
    if (alive(pid)) kill(pid, SIGKILL);
  }
  EXPECT_EQ(processes_left_of_session(session), std::vector<pid_t>{}) << "a process of the run";
  EXPECT_EQ(processes_left_of_session(started.shell), std::vector<pid_t>{})
      << "a process of the shell's session";
}

// The door run by the board's batch file, as on a real node, on the sysop's
// terminal: the batch file's shell is the terminal's session and keyboard,
// and what it finds when the door has ended is written down.
void run_on_the_nodes_terminal(const Case& c) {
  ConsoleRun run(MORVANE_DEMO);
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  morvane::testing::TempDir watch_dir;
  run.program = run.dir.file("batch");
  run.dir.write("batch",
                "#!/bin/sh\n"
                "\"$DOOR\" \"$@\"\n"
                "echo \"$? $(cut -d' ' -f8 /proc/$$/stat)\" > after-the-door.txt\n");
  run.board.data.item(90) = "-1";  // a board of several nodes: the door holds the node lock
  run.dir.write("sysop-shell", shell_script(c.shell));
  for (const char* script : {"batch", "sysop-shell"})
    ASSERT_EQ(chmod(run.dir.file(script).c_str(), 0755), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(run.sysop.terminal(), &before), 0);
  run.start({"DOOR=" + std::string(MORVANE_DEMO), "COMSPEC=" + run.dir.file("sysop-shell"),
             "MORVANE_SYSOP_SHELL=1", "MORVANE_WATCH_DIR=" + watch_dir.path().string()});
  ASSERT_TRUE(run.sysop_sees(kMenuPrompt)) << run.local_screen;
  ASSERT_TRUE(run.dir.exists("MORVDEMO.NET"));
  run.press(kF5);
  const Started started = shell_started(*run.door, run.screen, run.dir);
  ASSERT_GT(started.shell, 0) << run.screen.text();
  expect_nothing_of_the_door(run.dir);
  // The door, the parent of the shell's keeper.
  const pid_t door = parent_of(parent_of(started.shell));
  ASSERT_GT(door, 0);
  send(door, c);
  run.door->read_until([&] { return run.door->status().has_value(); }, kRunTimeoutMs);
  morvane::testing_support::expect_exit(run.door->status(), 0);
  expect_nothing_left(started, run.door->pid());

  // The batch file saw the door killed by the signal, and the keyboard its own again.
  const std::string after = run.dir.read("after-the-door.txt");
  EXPECT_EQ(after, std::to_string(128 + c.signal) + " " + std::to_string(run.door->pid()) + "\n")
      << "the door's end status and the terminal's foreground group";
  termios mode{};
  ASSERT_EQ(tcgetattr(run.sysop.terminal(), &mode), 0);
  EXPECT_EQ(mode.c_lflag, before.c_lflag) << "the terminal's own mode is back";
  EXPECT_EQ(mode.c_iflag, before.c_iflag);
  EXPECT_EQ(mode.c_oflag, before.c_oflag);
  EXPECT_FALSE(run.screen.alternate_screen());
  EXPECT_FALSE(run.dir.exists("MORVDEMO.NET")) << "the node-lock file outlived the run";
  EXPECT_FALSE(std::filesystem::exists(watch_dir.file("node1.sock")));
}

// The caller on a socket: once the door has ended, the caller's side sees
// the end of the connection at once, since nothing of the shell holds it.
void expect_the_callers_end(const WatchedNode& node) {
  pollfd ended{node.caller_fd(), POLLIN | POLLRDHUP, 0};
  ASSERT_EQ(poll(&ended, 1, kRunTimeoutMs), 1);
  EXPECT_NE(ended.revents & (POLLRDHUP | POLLHUP), 0) << "the caller's line is still held";
}

void run_on_a_watchers_terminal(const Case& c) {
  WatchedNode node;
  if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
  node.on_socket = true;
  node.board.data.item(90) = "-1";
  node.board_dir.write("sysop-shell", shell_script(c.shell));
  ASSERT_EQ(chmod(node.board_dir.file("sysop-shell").c_str(), 0755), 0);
  node.start(MORVANE_DEMO,
             {"COMSPEC=" + node.board_dir.file("sysop-shell"), "MORVANE_SYSOP_SHELL=1"});
  Watcher watcher;
  watcher.start(node);
  ASSERT_TRUE(watcher.sees(node, kMenuPrompt)) << watcher.screen.text() << watcher.told(node);
  ASSERT_TRUE(node.board_dir.exists("MORVDEMO.NET"));
  watcher.press(kF5);
  const Started started = shell_started(*node.door, watcher.screen, node.board_dir);
  ASSERT_GT(started.shell, 0) << watcher.screen.text();
  expect_nothing_of_the_door(node.board_dir);
  if (c.signal == kWatcherHangsUp) {
    // The watcher's connection goes; its shell ends whole, and the door goes
    // on with its caller, who then leaves.
    watcher.process->send_signal(SIGKILL);
    for (pid_t pid : {started.shell, started.job}) EXPECT_TRUE(ends(pid)) << "left running";
    EXPECT_EQ(processes_left_of_session(started.shell), std::vector<pid_t>{});
    ASSERT_TRUE(node.caller_sees("The Morvane Demo DOOR program has been resumed . . ."))
        << node.caller.text();
    node.caller_types("Q");
    node.finish();
    expect_nothing_left(started, node.door->pid());
    expect_the_callers_end(node);
    return;
  }
  const pid_t keeper = parent_of(started.shell);
  send(node.door->pid(), c);
  node.door->read_until([&] { return node.door->status().has_value(); }, kRunTimeoutMs);
  expect_killed_by(node.door->status(), c.signal);
  EXPECT_TRUE(ends(keeper)) << "the shell's keeper outlived the run";
  expect_nothing_left(started, node.door->pid());
  expect_the_callers_end(node);
  if (c.signal == SIGKILL) return;  // the door cleans up nothing; its shell goes all the same

  EXPECT_FALSE(node.socket_there()) << "the node's socket outlived the run";
  EXPECT_FALSE(node.board_dir.exists("MORVDEMO.NET")) << "the node-lock file outlived the run";
  // The watcher is told the run is over and gives its terminal back.
  morvane::testing_support::expect_exit(watcher.process->wait(kRunTimeoutMs), 0);
  node.door->read_until([&] { return !watcher.screen.alternate_screen(); }, kRunTimeoutMs);
  EXPECT_FALSE(watcher.screen.alternate_screen());
}

TEST(SignalsDuringTheShell, EndTheRunAndTheShellWithIt) {
  const Case cases[] = {
      {"SIGTERM, a shell that leaves on SIGHUP", Where::kNodesTerminal, Shell::kLeavesOnHangUp,
       SIGTERM},
      {"SIGTERM, a shell that ignores SIGHUP", Where::kNodesTerminal, Shell::kIgnoresHangUp,
       SIGTERM},
      {"SIGTERM, a shell that ignores SIGHUP and SIGTERM", Where::kNodesTerminal,
       Shell::kIgnoresHangUpAndTerminate, SIGTERM},
      {"SIGINT", Where::kNodesTerminal, Shell::kLeavesOnHangUp, SIGINT},
      {"SIGQUIT, a shell that ignores SIGHUP", Where::kNodesTerminal, Shell::kIgnoresHangUp,
       SIGQUIT},
      {"SIGHUP then SIGTERM, as boards send them", Where::kNodesTerminal, Shell::kIgnoresHangUp,
       SIGTERM, true},
      {"a watcher's shell: SIGTERM", Where::kWatchersTerminal, Shell::kLeavesOnHangUp, SIGTERM},
      {"a watcher's shell: SIGINT, a shell that ignores SIGHUP and SIGTERM",
       Where::kWatchersTerminal, Shell::kIgnoresHangUpAndTerminate, SIGINT},
      {"a watcher's shell: SIGQUIT, a shell that ignores SIGHUP", Where::kWatchersTerminal,
       Shell::kIgnoresHangUp, SIGQUIT},
      {"a watcher's shell: SIGHUP then SIGTERM", Where::kWatchersTerminal, Shell::kLeavesOnHangUp,
       SIGTERM, true},
      {"SIGXCPU", Where::kNodesTerminal, Shell::kIgnoresHangUp, SIGXCPU},
      {"a watcher's shell: SIGPWR", Where::kWatchersTerminal, Shell::kLeavesOnHangUp, SIGPWR},
      {"a watcher's shell: SIGKILL, a shell that ignores SIGHUP and SIGTERM",
       Where::kWatchersTerminal, Shell::kIgnoresHangUpAndTerminate, SIGKILL},
      {"the watcher hangs up", Where::kWatchersTerminal, Shell::kLeavesOnHangUp, kWatcherHangsUp},
      {"the watcher hangs up, a shell that ignores SIGHUP and SIGTERM", Where::kWatchersTerminal,
       Shell::kIgnoresHangUpAndTerminate, kWatcherHangsUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.where == Where::kNodesTerminal)
      run_on_the_nodes_terminal(c);
    else
      run_on_a_watchers_terminal(c);
  }
}

}  // namespace
