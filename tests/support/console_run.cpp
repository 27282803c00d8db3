// The console run of the end-to-end tests; see the header.
#include "tests/support/console_run.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

namespace morvane::testing_support {

void make_raw(int fd) {
  termios mode{};
  ASSERT_EQ(tcgetattr(fd, &mode), 0);
  cfmakeraw(&mode);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &mode), 0);
}

void ConsoleRun::start(std::vector<std::string> settings, bool read_the_caller) {
  remote_caller(board);
  board.write(dir);
  make_raw(modem.terminal());
  settings.push_back("TERM=xterm-256color");
  settings.push_back(std::string("MORVANE_COM1=") + ttyname(modem.terminal()));
  ChildSetup setup =
      door_setup(program, dir, settings,
                 {{0, sysop.terminal()}, {1, sysop.terminal()}, {2, errors.write_end.get()}},
                 {board.config_name});
  setup.controlling_terminal = 0;
  door = std::make_unique<ChildProcess>(setup);
  ASSERT_TRUE(door->started());
  errors.write_end.reset();
  door->collect(errors.read_end.get());
  door->collect(sysop.controller(), [&](std::string_view bytes) {
    // The mirror gives the terminal back starting with CAN: what it drew
    // last is read off before that. It takes the terminal over again with
    // the alternate screen: what the terminal's own screen showed is read
    // off before that.
    constexpr std::string_view kTakeOver = "\x1b[?1049h";
    while (!bytes.empty()) {
      const std::size_t cut =
          std::min({bytes.find('\x18', 1), bytes.find(kTakeOver, 1), bytes.size()});
      if (bytes.substr(0, kTakeOver.size()) == kTakeOver && !screen.alternate_screen())
        own_screens += screen.text() + "\n";
      screen.feed(bytes.substr(0, cut));
      if (screen.alternate_screen()) local_screen = screen.text();
      bytes.remove_prefix(cut);
    }
  });
  if (read_the_caller) read_caller();
}

void ConsoleRun::read_caller() {
  door->collect(modem.controller(), [&](std::string_view bytes) { caller.feed(bytes); });
}

bool ConsoleRun::sysop_sees(const std::string& text) {
  return door->read_until([&] { return local_screen.find(text) != std::string::npos; },
                          kRunTimeoutMs);
}

bool ConsoleRun::caller_sees(const std::string& text) {
  return door->read_until([&] { return caller.text().find(text) != std::string::npos; },
                          kRunTimeoutMs);
}

bool ConsoleRun::keys_taken() {
  for (int tries = 0; tries < kRunTimeoutMs / 10; ++tries) {
    int waiting = 0;
    if (ioctl(sysop.terminal(), FIONREAD, &waiting) != 0) return false;
    if (waiting == 0) return true;
    poll(nullptr, 0, 10);
  }
  return false;
}

void ConsoleRun::finish() {
  // Once the caller has a byte the door holds the modem's device open
  // itself; from then on the ends of both terminals are the door's ends.
  ASSERT_TRUE(door->read_until([&] { return !door->collected(modem.controller()).empty(); },
                               kRunTimeoutMs));
  sysop.close_terminal();
  modem.close_terminal();
  expect_exit(door->wait(kRunTimeoutMs), 0);
  EXPECT_EQ(door->collected(errors.read_end.get()), "");
}

tools::DropFile ConsoleRun::drop_after() const {
  tools::DropFile expected = board.drop;
  expected.chat_minutes = 0;
  return expected;
}

}  // namespace morvane::testing_support
