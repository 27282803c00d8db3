// A door program's main() on Linux, morvane::run(): whatever the door
// throws, the sysop's terminal is put back, the reason is told on standard
// error and the run ends with exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/platform/descriptor_linux.h"
#include "morvane/testing/board.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/door_main_linux.h"
#include "morvane/tools/pseudo_terminal.h"

namespace {

// A door that draws the local screen on the terminal (the wait refreshes
// the mirror), then throws.
template <typename Thrown>
void throwing_door(morvane::Door& door) {
  morvane::toolkit::Session& s = door.session();
  morvane::platform::WaitRequest now;
  now.deadline_ms = s.pc.clock.monotonic_ms();
  s.pc.wait.wait(now);
  throw Thrown{};
}

struct NotAnException {};
struct AnException : std::runtime_error {
  AnException() : std::runtime_error("a fault of the door's") {}
};

// Everything there is to read on `fd` until its writers have closed it.
std::string drain(int fd) {
  std::string all;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return all;
    all.append(buffer, static_cast<std::size_t>(got));
  }
}

struct Ended {
  int code;
  std::string errors;
  std::string shown;  // what the terminal was sent
};

// The door run on the terminal side of `sysop` as its controlling terminal,
// in the foreground, in a child process.
Ended run_on(morvane::tools::PseudoTerminal& sysop, void (*door)(morvane::Door&)) {
  morvane::platform::PipeEnds errors = morvane::platform::open_pipe(O_CLOEXEC);
  const pid_t child = fork();
  if (child == 0) {
    if (setsid() < 0 || ioctl(sysop.terminal(), TIOCSCTTY, 0) != 0 ||
        dup2(sysop.terminal(), 0) != 0 || dup2(sysop.terminal(), 1) != 1 ||
        dup2(errors.write_end.get(), 2) != 2)
      _exit(126);
    unsetenv("MORVANE_STDIO");
    unsetenv("MORVANE_HEADLESS");
    unsetenv("MORVANE_WATCH_DIR");
    int code = 126;
    {
      // The door starts on a board of its own, its caller local.
      morvane::testing::TempDir dir;
      morvane::testing::Board board;
      board.write(dir);
      char program[] = "throwing-door";
      char* argv[] = {program, board.config_name.data(), nullptr};
      code = morvane::run(2, argv, {.name = "Throwing", .short_name = "THROWING", .version = "1"},
                          door);
    }
    _exit(code);
  }
  errors.write_end.reset();
  // The terminal's output is read meanwhile, so that the door never waits to write.
  std::string shown;
  int status = 0;
  for (;;) {
    pollfd watched{sysop.controller(), POLLIN, 0};
    if (poll(&watched, 1, 100) > 0 && (watched.revents & POLLIN)) {
      char buffer[4096];
      const ssize_t got = read(sysop.controller(), buffer, sizeof buffer);
      if (got > 0) shown.append(buffer, static_cast<std::size_t>(got));
    }
    if (waitpid(child, &status, WNOHANG) == child) break;
  }
  const std::string errors_text = drain(errors.read_end.get());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors_text, shown};
}

TEST(DoorMain, WhateverTheDoorThrowsTheTerminalIsPutBack) {
  struct Case {
    const char* title;
    void (*door)(morvane::Door&);
    const char* told;
  };
  const Case cases[] = {
      {"a standard exception", throwing_door<AnException>, "a fault of the door's"},
      {"anything else", throwing_door<NotAnException>, "an exception of no known kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::tools::PseudoTerminal sysop;
    if (!sysop.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    termios before{};
    ASSERT_EQ(tcgetattr(sysop.terminal(), &before), 0);
    const Ended ended = run_on(sysop, c.door);
    EXPECT_EQ(ended.code, 1);
    EXPECT_NE(ended.errors.find(c.told), std::string::npos) << ended.errors;
    termios after{};
    ASSERT_EQ(tcgetattr(sysop.terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    // The local screen was on the terminal, and the terminal's own is back.
    const std::string enter = morvane::platform::ScreenPainter::enter_sequence();
    const std::string leave = morvane::platform::ScreenPainter::leave_sequence();
    ASSERT_NE(ended.shown.find(enter), std::string::npos) << ended.shown;
    EXPECT_NE(ended.shown.find(leave, ended.shown.find(enter)), std::string::npos) << ended.shown;
  }
}

}  // namespace
