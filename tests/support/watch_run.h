// A door run headless with its node watchable, and morvane-watch attached
// to it on a terminal of its own, for the end-to-end tests (which name the
// built morvane-watch as MORVANE_WATCH): the sysop at another terminal than
// the node's.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/console_run.h"
#include "tests/support/door_run.h"

namespace morvane::testing_support {

// A door run headless for a caller on COM1, its node watchable in a folder of its own.
struct WatchedNode {
  morvane::testing::TempDir board_dir;
  morvane::testing::TempDir watch_dir;
  TestBoard board;
  tools::PseudoTerminal modem;
  testing_support::SocketPair line;  // the caller's line instead, with on_socket
  bool on_socket = false;
  VtermScreen caller{25, 80, VtermScreen::Encoding::Cp437};
  Pipe errors;
  std::unique_ptr<ChildProcess> door;

  bool ok() const { return modem.ok(); }
  int caller_fd() const { return on_socket ? line.caller.get() : modem.controller(); }
  std::string socket_path() const { return watch_dir.file("node1.sock"); }
  bool socket_there() const {
    struct stat there {};
    return lstat(socket_path().c_str(), &there) == 0;
  }

  void start(const std::string& program, std::vector<std::string> settings = {}) {
    testing_support::remote_caller(board);
    board.drop.node = 1;
    board.write(board_dir);
    make_raw(modem.terminal());
    settings.push_back("MORVANE_HEADLESS=1");
    settings.push_back("MORVANE_WATCH_DIR=" + watch_dir.path().string());
    std::vector<std::pair<int, int>> descriptors = {{2, errors.write_end.get()}};
    if (on_socket) {
      settings.push_back("MORVANE_SOCKET=3");
      descriptors.push_back({3, line.door.get()});
    } else {
      settings.push_back(std::string("MORVANE_COM1=") + ttyname(modem.terminal()));
    }
    door = std::make_unique<ChildProcess>(
        testing_support::door_setup(program, board_dir, settings, descriptors, {"KRAVMSGS.CFG"}));
    ASSERT_TRUE(door->started());
    errors.write_end.reset();
    line.door.reset();
    door->collect(errors.read_end.get());
    door->collect(caller_fd(), [&](std::string_view bytes) { caller.feed(bytes); });
    // Once the caller has a byte the node is known and the door holds the
    // modem's device open itself.
    ASSERT_TRUE(
        door->read_until([&] { return !door->collected(caller_fd()).empty(); }, kRunTimeoutMs));
    modem.close_terminal();
  }
  bool caller_sees(const std::string& text) {
    return door->read_until([&] { return row_of(caller, text) > 0; }, kRunTimeoutMs);
  }
  void caller_types(std::string_view bytes) { testing_support::send_all(caller_fd(), bytes); }
  // The run's end: exit code 0, nothing on standard error, the socket gone.
  void finish() {
    expect_exit(door->wait(kRunTimeoutMs), 0);
    EXPECT_EQ(door->collected(errors.read_end.get()), "");
    EXPECT_FALSE(socket_there()) << "the node's socket outlived the run";
  }
  std::string listed() {
    Pipe out;
    ChildSetup setup;
    setup.arguments = {MORVANE_WATCH};
    setup.environment =
        testing_support::door_environment({"MORVANE_WATCH_DIR=" + watch_dir.path().string()});
    setup.descriptors = {{1, out.write_end.get()}};
    ChildProcess lister(setup);
    out.write_end.reset();
    lister.collect(out.read_end.get());
    expect_exit(lister.wait(kRunTimeoutMs), 0);
    return lister.collected(out.read_end.get());
  }
};

// morvane-watch on a terminal of its own; its bytes are read by the door's
// waits, so that one wait serves both.
struct Watcher {
  tools::PseudoTerminal terminal{25, 80};
  VtermScreen screen{25, 80};
  std::unique_ptr<ChildProcess> process;
  Pipe errors;
  bool left_the_screen = false;
  std::string last_screen;  // the node's screen as last shown, once the terminal is given back

  void start(WatchedNode& node, std::vector<std::string> words = {"1"}, int user = -1,
             int group = -1) {
    ChildSetup setup;
    setup.arguments = {MORVANE_WATCH};
    setup.arguments.insert(setup.arguments.end(), words.begin(), words.end());
    setup.environment = testing_support::door_environment(
        {"TERM=xterm-256color", "MORVANE_WATCH_DIR=" + node.watch_dir.path().string()});
    setup.descriptors = {
        {0, terminal.terminal()}, {1, terminal.terminal()}, {2, errors.write_end.get()}};
    setup.controlling_terminal = 0;
    setup.user = user;
    setup.group = group;
    process = std::make_unique<ChildProcess>(setup);
    ASSERT_TRUE(process->started());
    terminal.close_terminal();
    errors.write_end.reset();
    node.door->collect(terminal.controller(), [&](std::string_view bytes) {
      // Giving the terminal back starts with CAN: what was shown last is read off before it.
      const std::size_t leave = bytes.find('\x18');
      screen.feed(bytes.substr(0, leave));
      if (leave == std::string_view::npos) return;
      left_the_screen = true;
      last_screen = screen.text();
      screen.feed(bytes.substr(leave));
    });
    node.door->collect(errors.read_end.get());
  }
  // The node's screen shows `text` now, or did when the terminal was given back.
  bool sees(WatchedNode& node, const std::string& text) {
    return node.door->read_until(
        [&] { return row_of(screen, text) > 0 || last_screen.find(text) != std::string::npos; },
        kRunTimeoutMs);
  }
  void press(std::string_view keys) { testing_support::send_all(terminal.controller(), keys); }
  std::string told(const WatchedNode& node) const {
    return node.door->collected(errors.read_end.get());
  }
  // What morvane-watch writes on standard error holds `text`.
  bool hears(WatchedNode& node, const std::string& text) {
    return node.door->read_until([&] { return told(node).find(text) != std::string::npos; },
                                 kRunTimeoutMs);
  }
};

}  // namespace morvane::testing_support
