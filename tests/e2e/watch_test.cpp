// Watching a node that runs without a terminal: the busy door and the
// example door run headless (MORVANE_HEADLESS=1) for a caller on a
// pseudo-terminal modem, with MORVANE_WATCH_DIR set; morvane-watch runs on a
// pseudo-terminal of its own, as the sysop at another terminal. What the
// watcher's terminal shows (rendered by libvterm), what the caller's
// terminal shows, PCBOARD.SYS afterwards, the node's socket, exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/platform/watch/watch_protocol.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/console_run.h"
#include "tests/support/door_run.h"
#include "tests/support/watch_run.h"

namespace {

using morvane::testing::TempDir;
using morvane::testing_support::ChildProcess;
using morvane::testing_support::ChildSetup;
using morvane::testing_support::expect_exit;
using morvane::testing_support::kBeforeTheName;
using morvane::testing_support::kRunTimeoutMs;
using morvane::testing_support::Pipe;
using morvane::testing_support::row_of;
using morvane::testing_support::TestBoard;
using morvane::testing_support::VtermScreen;
using morvane::testing_support::WatchedNode;
using morvane::testing_support::Watcher;
using morvane::tools::DropFile;
using morvane::tools::PseudoTerminal;
namespace protocol = morvane::platform::watch;

using morvane::testing_support::kAltN;
using morvane::testing_support::kF10;
using morvane::testing_support::kF4;
using morvane::testing_support::kF5;
using morvane::testing_support::kF9;
using morvane::testing_support::make_raw;

constexpr std::string_view kDetach = "\x1d";  // morvane-watch's own key

const std::string kClosing = "Closing KravMsgs DOOR please wait, ";
const std::string kMenuPrompt = "Your choice (B,D,M,N,Q)?";

// One cell as a person sees it: the character and its look (a blank shows
// only its background).
std::string look(const VtermScreen& screen, int row, int column) {
  const std::string text = screen.cell_text(row, column);
  std::string seen = text + " bg" + std::to_string(screen.bg(row, column));
  if (text == " ") return seen;
  return seen + " fg" + std::to_string(screen.fg(row, column)) +
         (screen.bold(row, column) ? " bold" : "") + (screen.blink(row, column) ? " blink" : "");
}

// ---------------------------------------------------------------------------

// The sysop keys typed at a watcher act as the local keyboard's, with their
// effect in PCBOARD.SYS after the run. The example door waits at its menu
// for its caller, so each key is pressed once the one before has shown on
// the node's screen, however slowly a loaded machine attaches the watcher.
TEST(WatchExampleDoor, SysopKeysFromTheWatcherReachPcboardSys) {
  // A key, and what the node's screen shows once it has been served.
  struct Key {
    std::string_view bytes;
    std::function<bool(const VtermScreen&)> served;
  };
  const auto page_bell_tag = [](const VtermScreen& screen) {
    return screen.row_text(25).find("(B)") != std::string::npos;
  };
  const auto sysop_flag_n = [](const VtermScreen& screen) {
    return screen.cell_text(24, 73) == "N";
  };
  const auto display_off = [](const VtermScreen& screen) {
    return row_of(screen, "(2400) John Smith") < 1 && row_of(screen, kMenuPrompt) < 1;
  };
  struct Case {
    const char* title;
    std::vector<Key> keys;
    std::string page_bell, sysop_flag, display;
  };
  const Case cases[] = {
      {"F4 and Alt-N", {{kF4, page_bell_tag}, {kAltN, sysop_flag_n}}, "-1", "N", "-1"},
      {"F9", {{kF9, display_off}}, " 0", " ", " 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WatchedNode node;
    if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
    node.board.drop.page_bell = " 0";
    node.board.drop.sysop_flag = " ";
    node.start(MORVANE_DEMO);
    Watcher watcher;
    watcher.start(node);
    ASSERT_TRUE(watcher.sees(node, kMenuPrompt)) << watcher.screen.text();
    ASSERT_TRUE(watcher.sees(node, "(2400) John Smith")) << watcher.screen.text();
    EXPECT_EQ(watcher.screen.cell_text(24, 1), "1") << "the node number on status row 24";
    for (const Key& key : c.keys) {
      watcher.press(key.bytes);
      ASSERT_TRUE(node.door->read_until([&] { return key.served(watcher.screen); }, kRunTimeoutMs))
          << watcher.screen.text();
    }
    node.caller_types("Q");
    node.finish();
    EXPECT_TRUE(watcher.left_the_screen) << "the watcher's terminal was given back";
    expect_exit(watcher.process->wait(kRunTimeoutMs), 0);
    EXPECT_NE(watcher.told(node).find("node 1's run has ended"), std::string::npos)
        << watcher.told(node);

    DropFile expected = node.board.drop;
    expected.chat_minutes = 0;
    expected.page_bell = c.page_bell;
    expected.sysop_flag = c.sysop_flag;
    expected.display = c.display;
    EXPECT_EQ(node.board_dir.read("PCBOARD.SYS"), expected.encode());
    // The caller saw the closing either way.
    EXPECT_GT(row_of(node.caller, "Returning to Morvane Test Board."), 0);
  }
}

TEST(WatchExampleDoor, WatcherSeesTheDoorsScreenAndChatsWithTheCaller) {
  WatchedNode node;
  if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
  node.start(MORVANE_DEMO);
  ASSERT_TRUE(node.caller_sees(kMenuPrompt)) << node.caller.text();
  Watcher watcher;
  watcher.start(node);
  ASSERT_TRUE(watcher.sees(node, kMenuPrompt)) << watcher.screen.text();
  ASSERT_TRUE(watcher.sees(node, "(Home)=Help"));

  // The door's text is on the watcher's screen cell for cell as on the
  // caller's (whose terminal puts the cleared screen's first lines lower:
  // the rows are matched by the title); rows 24 and 25 are the status rows.
  const std::string title = "The Morvane Example Door";
  const int first = row_of(watcher.screen, title);
  const int shift = row_of(node.caller, title) - first;
  ASSERT_GT(first, 0);
  for (int row = first; row <= row_of(watcher.screen, kMenuPrompt); ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(look(watcher.screen, row, column), look(node.caller, row + shift, column))
          << "row " << row << ", column " << column << "\n"
          << watcher.screen.text() << "\n---\n"
          << node.caller.text();
  EXPECT_NE(watcher.screen.row_text(24).find("(2400) John Smith"), std::string::npos);
  EXPECT_EQ(watcher.screen.fg(24, 3), 0) << "status rows in black on white";
  EXPECT_EQ(watcher.screen.bg(24, 3), 7);

  watcher.press(kF10);
  ASSERT_TRUE(node.caller_sees("SysOp CHAT active at")) << node.caller.text();
  watcher.press("hello caller\r");
  ASSERT_TRUE(node.caller_sees(">hello caller")) << node.caller.text();
  node.caller_types("hi sysop\r");
  ASSERT_TRUE(watcher.sees(node, ">hi sysop")) << watcher.screen.text();
  watcher.press("\x1b");  // Esc: the chat ends
  ASSERT_TRUE(node.caller_sees("SysOp CHAT ended at")) << node.caller.text();
  ASSERT_TRUE(node.caller_sees("The Morvane Demo DOOR program has been resumed . . ."));
  const int hello = row_of(node.caller, ">hello caller");
  EXPECT_EQ(node.caller.fg(hello, 2), 2) << "the sysop types in green";
  EXPECT_EQ(node.caller.fg(row_of(node.caller, ">hi sysop"), 2), 7) << "the caller in white";

  watcher.press(kDetach);
  EXPECT_TRUE(watcher.hears(node, "detached from node 1; it runs on")) << watcher.told(node);
  expect_exit(watcher.process->wait(kRunTimeoutMs), 0);
  EXPECT_TRUE(watcher.left_the_screen);
  EXPECT_TRUE(node.socket_there()) << "detaching leaves the door running";
  ASSERT_TRUE(node.caller_sees(kMenuPrompt));
  node.caller_types("Q");
  node.finish();
}

// A watcher that attaches and then reads nothing: its socket fills up.
int stalled_watcher(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return -1;
  morvane::testing_support::send_all(
      fd, protocol::frame(protocol::Message::kAttach, protocol::size_payload(25, 80) + "xterm"));
  // Each new size asks for the whole screen again.
  std::string sizes;
  for (int n = 0; n < 200; ++n)
    sizes += protocol::frame(protocol::Message::kSize, protocol::size_payload(25, 40 + n % 40));
  morvane::testing_support::send_all(fd, sizes);
  return fd;
}

// Both watchers are attached while the example door waits at its menu; the
// caller then looks at the date and leaves. The door serves the caller to
// the end at its own pace, and the watcher that reads sees it all.
TEST(WatchExampleDoor, AWatcherThatStopsReadingNeverHoldsTheDoorUp) {
  WatchedNode node;
  if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
  node.start(MORVANE_DEMO);
  morvane::platform::UniqueDescriptor stalled(stalled_watcher(node.socket_path()));
  ASSERT_GE(stalled.get(), 0);
  Watcher watcher;  // and one that reads
  watcher.start(node);
  ASSERT_TRUE(watcher.sees(node, kMenuPrompt)) << watcher.screen.text();
  node.caller_types("D");
  ASSERT_TRUE(node.caller_sees("Press <any key>")) << node.caller.text();
  node.caller_types(" Q");
  node.finish();
  EXPECT_GT(row_of(node.caller, "Returning to Morvane Test Board."), 0) << node.caller.text();
  EXPECT_TRUE(watcher.left_the_screen);
  EXPECT_NE(watcher.last_screen.find("Returning to Morvane Test Board."), std::string::npos)
      << "the watcher that reads saw the end: " << watcher.last_screen;
}

TEST(WatchShell, F5FromAWatcherRunsTheShellOnItsTerminalOnlyForTheDoorsUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to watch as another user";
  struct Case {
    const char* title;
    int user, group;  // the watcher's; -1: the door's own (root)
    bool shell;
  };
  const Case cases[] = {
      {"the door's own user", -1, -1, true},
      {"a member of the watch group", 65534, 65534, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WatchedNode node;
    if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_EQ(chmod(node.watch_dir.path().c_str(), 0755), 0);
    // The sysop's command processor: tells where it runs and leaves.
    node.board_dir.write("sysop-shell",
                         "#!/bin/sh\n"
                         "tty > shell-terminal.txt\n"
                         "echo \"in the sysop shell as $TERM\"\n");
    ASSERT_EQ(chmod(node.board_dir.file("sysop-shell").c_str(), 0755), 0);
    node.start(MORVANE_KRAVMSGS,
               {"COMSPEC=" + node.board_dir.file("sysop-shell"), "MORVANE_SYSOP_SHELL=1",
                "MORVANE_WATCH_GROUP=" + std::to_string(65534)});
    Watcher watcher;
    watcher.start(node, {"1"}, c.user, c.group);
    ASSERT_TRUE(watcher.sees(node, kClosing)) << watcher.screen.text() << watcher.told(node);
    watcher.press(kF5);
    if (c.shell) {
      ASSERT_TRUE(watcher.sees(node, "in the sysop shell as xterm-256color"))
          << watcher.screen.text();
      EXPECT_FALSE(watcher.screen.alternate_screen()) << "the shell has the terminal's own screen";
      EXPECT_NE(watcher.screen.text().find("Enter EXIT to return to the KravMsgs DOOR"),
                std::string::npos);
    } else {
      ASSERT_TRUE(watcher.sees(
          node, "No shell for this watcher: only the door's own user or root may have one"))
          << watcher.last_screen;
      EXPECT_EQ(watcher.screen.text().find("Insufficient memory"), std::string::npos)
          << "memory is not what is short";
    }
    node.finish();
    if (c.shell) {
      EXPECT_EQ(node.board_dir.read("shell-terminal.txt").rfind("/dev/pts/", 0), 0u)
          << "the shell ran on a terminal of its own";
      EXPECT_GT(row_of(node.caller, "Sam has returned from DOS"), 0);
    } else {
      EXPECT_FALSE(node.board_dir.exists("shell-terminal.txt")) << "a shell ran";
      EXPECT_EQ(row_of(node.caller, "has exited to DOS"), -1);
    }
    EXPECT_GT(row_of(node.caller, "Returning to Morvane Test Board."), 0);
  }
}

TEST(WatchAccess, AnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to watch as another user";
  struct Case {
    const char* title;
    bool open_the_socket;  // the test gives everyone the socket's file
    std::string message;
  };
  const Case cases[] = {
      {"by the socket's mode", false,
       "node 1: permission denied: only the node's own user, root and the watch group may "
       "watch it"},
      {"by the door, when the socket's mode lets anyone in", true,
       "node 1 refuses: only the node's own user, root and the watch group may watch this node"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WatchedNode node;
    if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_EQ(chmod(node.watch_dir.path().c_str(), 0755), 0);
    node.start(MORVANE_DEMO);  // it waits for its caller while the stranger knocks
    struct stat made {};
    ASSERT_EQ(lstat(node.socket_path().c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    if (c.open_the_socket) {
      ASSERT_EQ(chmod(node.socket_path().c_str(), 0666), 0);
    }
    Watcher watcher;
    watcher.start(node, {"1"}, 65534, 65534);
    EXPECT_TRUE(watcher.hears(node, "morvane-watch: " + c.message + "\n")) << watcher.told(node);
    expect_exit(watcher.process->wait(kRunTimeoutMs), 1);
    EXPECT_EQ(watcher.screen.text(), "") << "nothing of the node's screen";
    node.caller_types("Q");
    node.finish();
  }
}

// The list names node 1's caller, door and hour of time left (59 minutes
// once a minute of the clock has passed since the door started).
bool lists_node_1(const std::string& listed) {
  const std::string line = "   1  John Smith                  KravMsgs 1.0              ";
  return listed.find(line + "01:00") != std::string::npos ||
         listed.find(line + "00:59") != std::string::npos;
}

TEST(WatchSocket, GoneAfterEveryEndAndAStaleOneReplaced) {
  enum class End { kRunsToTheEnd, kCarrierLost, kTerminated, kKilledThenRunAgain };
  struct Case {
    const char* title;
    End end;
  };
  const Case cases[] = {
      {"the run ends by itself", End::kRunsToTheEnd},
      {"the caller hangs up", End::kCarrierLost},
      {"SIGTERM", End::kTerminated},
      {"SIGKILL leaves it; the next run of the node replaces it", End::kKilledThenRunAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WatchedNode node;
    if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
    node.on_socket = true;
    node.start(MORVANE_KRAVMSGS);
    ASSERT_TRUE(node.socket_there());
    struct stat made {};
    ASSERT_EQ(lstat(node.socket_path().c_str(), &made), 0);
    EXPECT_TRUE(S_ISSOCK(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    EXPECT_TRUE(lists_node_1(node.listed())) << node.listed();
    switch (c.end) {
      case End::kRunsToTheEnd: node.finish(); break;
      case End::kCarrierLost:
        ASSERT_TRUE(node.door->read_until_collected(node.caller_fd(), kBeforeTheName + "JOHN",
                                                    kRunTimeoutMs));
        shutdown(node.line.caller.get(), SHUT_RDWR);
        node.finish();
        EXPECT_EQ(row_of(node.caller, "Returning to"), -1) << "the farewell went on";
        break;
      case End::kTerminated: {
        ASSERT_TRUE(node.door->send_signal(SIGTERM));
        const auto status = node.door->wait(kRunTimeoutMs);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->signal, SIGTERM);
        EXPECT_FALSE(node.socket_there());
        break;
      }
      case End::kKilledThenRunAgain: {
        ASSERT_TRUE(node.door->send_signal(SIGKILL));
        ASSERT_TRUE(node.door->wait(kRunTimeoutMs).has_value());
        ASSERT_TRUE(node.socket_there()) << "a killed run cannot remove it";
        EXPECT_NE(node.listed().find("(node 1 is not running (nothing answers on"),
                  std::string::npos)
            << node.listed();
        WatchedNode again;
        std::filesystem::rename(node.socket_path(), again.socket_path());
        again.on_socket = true;
        again.start(MORVANE_KRAVMSGS);
        EXPECT_TRUE(lists_node_1(again.listed())) << again.listed();
        again.finish();
        break;
      }
    }
  }
}

TEST(WatchSocket, APathThatIsNoSocketIsLeftAlone) {
  WatchedNode node;
  if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
  node.watch_dir.write("node1.sock", "the sysop's notes");
  node.start(MORVANE_KRAVMSGS);
  expect_exit(node.door->wait(kRunTimeoutMs), 0);
  EXPECT_EQ(node.watch_dir.read("node1.sock"), "the sysop's notes");
  EXPECT_EQ(node.door->collected(node.errors.read_end.get()),
            "kravmsgs: " + node.socket_path() +
                ": there is something there that is not a socket; it is left alone; this run is "
                "not watched\n");
  morvane::testing_support::expect_notice_and_farewell(node.caller, "JOHN");
}

// The README's example: the board's settings, then at the sysop's
// terminal the list of nodes (as the README shows it) and node 1 attached
// and detached again, each line run by the shell as written.
TEST(WatchReadme, TheExampleRunsAsWritten) {
  const std::string block =
      morvane::testing_support::readme_block(MORVANE_SOURCE_DIR, "### Watching a node");
  const std::string sample =
      morvane::testing_support::readme_block(MORVANE_SOURCE_DIR, "### Watching a node", "text");
  std::vector<std::string> lines;
  std::istringstream in(block);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << block;
  WatchedNode node;
  if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
  std::string settings = lines[0];
  const std::string folder = "/run/morvane";
  ASSERT_NE(settings.find(folder), std::string::npos) << settings;
  settings.replace(settings.find(folder), folder.size(), node.watch_dir.path().string());
  ASSERT_EQ(settings,
            "export MORVANE_WATCH_DIR=" + node.watch_dir.path().string() + " MORVANE_HEADLESS=1");
  // The example door, with the same settings: it waits at its menu while the
  // sysop lists the nodes and attaches.
  node.start(MORVANE_DEMO);

  // The sysop's shell, with the programs on its PATH.
  auto sysop_shell = [&](const std::string& line, std::vector<std::pair<int, int>> descriptors) {
    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c", settings + "\n" + line};
    setup.environment = morvane::testing_support::door_environment(
        {"TERM=xterm-256color",
         "PATH=" + std::filesystem::path(MORVANE_WATCH).parent_path().string() + ":/usr/bin:/bin"});
    setup.descriptors = std::move(descriptors);
    return setup;
  };
  Pipe out;
  ChildProcess lister(sysop_shell(lines[1], {{1, out.write_end.get()}}));
  out.write_end.reset();
  lister.collect(out.read_end.get());
  expect_exit(lister.wait(kRunTimeoutMs), 0);
  // The README shows the hour left as 01:00; once a clock minute has
  // passed since the door started, the list says 00:59.
  std::string listed = lister.collected(out.read_end.get());
  if (const auto at = listed.find("00:59\n"); at != std::string::npos)
    listed.replace(at, 5, "01:00");
  EXPECT_EQ(listed, sample);

  Watcher watcher;
  ChildSetup attach = sysop_shell(lines[2], {{0, watcher.terminal.terminal()},
                                             {1, watcher.terminal.terminal()},
                                             {2, watcher.errors.write_end.get()}});
  attach.controlling_terminal = 0;
  watcher.process = std::make_unique<ChildProcess>(attach);
  watcher.terminal.close_terminal();
  watcher.errors.write_end.reset();
  node.door->collect(watcher.terminal.controller(),
                     [&](std::string_view bytes) { watcher.screen.feed(bytes); });
  node.door->collect(watcher.errors.read_end.get());
  ASSERT_TRUE(watcher.sees(node, "(2400) John Smith")) << watcher.screen.text();
  watcher.press(kDetach);
  EXPECT_TRUE(watcher.hears(node, "detached from node 1; it runs on"));
  expect_exit(watcher.process->wait(kRunTimeoutMs), 0);
  node.caller_types("Q");
  node.finish();
}

// A node's socket planted by another account, or answering as one: it
// listens at `path` (made as `owner`, answered as `answerer`), gives whoever
// connects what a hostile node would send (a window title, a clipboard
// write, a shell's beginning), and keeps what it is sent. Set up in a child
// of its own, which does only system calls.
class PlantedNode {
 public:
  PlantedNode(const std::string& path, uid_t owner, uid_t answerer, gid_t group) {
    using morvane::platform::watch::frame;
    const std::string hostile =
        frame(protocol::Message::kTyping, std::string(1, '\1')) +
        frame(protocol::Message::kScreen, "\x1b]2;pwned\x07\x1b]52;c;c2VjcmV0\x07shown") +
        frame(protocol::Message::kShellBegins) +
        frame(protocol::Message::kScreen, "\x1b]2;pwned again\x07");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    pid_ = fork();
    if (pid_ != 0) {
      ready_.write_end.reset();
      got_.write_end.reset();
      stop_.read_end.reset();
      char byte = 0;
      ok_ = pid_ > 0 && read(ready_.read_end.get(), &byte, 1) == 1;
      return;
    }
    stop_.write_end.reset();  // the stop is the test's closing its end
    auto become = [&](uid_t user) {
      if (user == 0) return true;
      return syscall(SYS_setresgid, group, group, group) == 0 &&
             syscall(SYS_setresuid, user, user, user) == 0;
    };
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || !become(owner) ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !become(answerer) || listen(listener, 4) != 0)
      _exit(1);
    (void)!write(ready_.write_end.get(), "r", 1);
    for (;;) {
      pollfd waits[2] = {{listener, POLLIN, 0}, {stop_.read_end.get(), POLLIN, 0}};
      if (poll(waits, 2, -1) < 0 || waits[1].revents != 0) _exit(0);
      const int connection = accept(listener, nullptr, nullptr);
      if (connection < 0) continue;
      (void)!write(got_.write_end.get(), "C", 1);  // a connection
      (void)!send(connection, hostile.data(), hostile.size(), MSG_NOSIGNAL);
      shutdown(connection, SHUT_WR);
      char bytes[512];
      for (ssize_t count; (count = recv(connection, bytes, sizeof bytes, 0)) > 0;)
        (void)!write(got_.write_end.get(), bytes, static_cast<std::size_t>(count));
      close(connection);
    }
  }
  ~PlantedNode() { finish(); }
  PlantedNode(const PlantedNode&) = delete;
  PlantedNode& operator=(const PlantedNode&) = delete;

  bool ok() const { return ok_; }
  // Ends it; what it was sent, each connection marked by a "C" before it.
  std::string finish() {
    if (pid_ <= 0) return told_;
    stop_.write_end.reset();
    char bytes[512];
    for (ssize_t count; (count = read(got_.read_end.get(), bytes, sizeof bytes)) > 0;)
      told_.append(bytes, static_cast<std::size_t>(count));
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return told_;
  }

 private:
  Pipe ready_, got_, stop_;
  pid_t pid_ = -1;
  bool ok_ = false;
  std::string told_;
};

// morvane-watch run as root on a terminal of its own that echoes nothing,
// so that the terminal's side holds only what morvane-watch writes there.
struct WatchRun {
  std::string terminal_bytes, told;
  std::optional<morvane::testing_support::ExitStatus> status;
};
WatchRun run_watch(const TempDir& watch_dir, const std::vector<std::string>& words) {
  PseudoTerminal terminal{25, 80};
  make_raw(terminal.terminal());
  Pipe errors;
  ChildSetup setup;
  setup.arguments = {MORVANE_WATCH};
  setup.arguments.insert(setup.arguments.end(), words.begin(), words.end());
  setup.environment = morvane::testing_support::door_environment(
      {"TERM=xterm-256color", "MORVANE_WATCH_DIR=" + watch_dir.path().string()});
  setup.descriptors = {
      {0, terminal.terminal()}, {1, terminal.terminal()}, {2, errors.write_end.get()}};
  setup.controlling_terminal = 0;
  ChildProcess watch(setup);
  terminal.close_terminal();
  errors.write_end.reset();
  watch.collect(terminal.controller());
  watch.collect(errors.read_end.get());
  terminal.type("secret-password\r");
  WatchRun run;
  run.status = watch.wait(kRunTimeoutMs);
  run.terminal_bytes = watch.collected(terminal.controller());
  run.told = watch.collected(errors.read_end.get());
  return run;
}

// Another account plants a node's socket in a folder it may write to, or
// answers on one: morvane-watch refuses it before it sends a byte, so no
// key reaches it, and nothing of what it sends reaches the terminal. A
// node it does trust (root's own, here) gets its bytes filtered: no title,
// no clipboard write.
TEST(WatchTrust, APlantedSocketIsRefusedAndGetsNothing) {
  const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
  if (nobody == nullptr) GTEST_SKIP() << "needs root and the account nobody, to plant a socket";
  struct Case {
    const char* title;
    mode_t folder_mode;
    bool made_by_root, answered_by_root;
    int code;
    std::string problem;  // after "morvane-watch: "; the path of the socket is %s, the folder's %f
  };
  const Case cases[] = {
      {"another account's socket in a sticky folder anyone may write to", 01777, false, false, 1,
       "node 1: %s belongs to uid 65534, not to the watch folder's owner (root) or root, so no "
       "node's; not watched"},
      {"root's socket answered by another account", 01777, true, false, 1,
       "node 1: %s is answered by uid 65534, not by the watch folder's owner (root) or root, so "
       "by no node; not watched"},
      {"a folder others may write to, not sticky", 0777, false, false, 2,
       "MORVANE_WATCH_DIR=%f: others may write there (mode 0777, not sticky), so a node's socket "
       "there could be anyone's; make it 0755, or 1777"},
      {"a node of the folder's owner, root", 0700, true, true, 0, "node 1 has hung up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir watch_dir;
    ASSERT_EQ(chmod(watch_dir.path().c_str(), c.folder_mode), 0);
    const std::string path = watch_dir.file("node1.sock");
    std::string problem = c.problem;
    for (const auto& [mark, text] : {std::pair{"%s", path}, {"%f", watch_dir.path().string()}})
      if (const auto at = problem.find(mark); at != std::string::npos) problem.replace(at, 2, text);
    PlantedNode planted(path, c.made_by_root ? 0 : nobody->pw_uid,
                        c.answered_by_root ? 0 : nobody->pw_uid, nobody->pw_gid);
    ASSERT_TRUE(planted.ok());

    WatchRun attached = run_watch(watch_dir, {"1"});
    expect_exit(attached.status, c.code);
    EXPECT_EQ(attached.told, "morvane-watch: " + problem + "\n");
    if (c.code != 0) {
      EXPECT_EQ(attached.terminal_bytes, "") << "the terminal was written to";
      WatchRun listed = run_watch(watch_dir, {});
      if (c.code == 1) {
        expect_exit(listed.status, 0);
        EXPECT_NE(listed.terminal_bytes.find("   1  (" + problem + ")"), std::string::npos)
            << listed.terminal_bytes;
      }
      const std::string told = planted.finish();
      EXPECT_EQ(told.find_first_not_of('C'), std::string::npos)
          << "the planted socket was sent: " << told;
    } else {
      EXPECT_NE(attached.terminal_bytes.find("shown"), std::string::npos);
      EXPECT_EQ(attached.terminal_bytes.find("pwned"), std::string::npos);
      EXPECT_EQ(attached.terminal_bytes.find("\x1b]52"), std::string::npos);
    }
  }
}

// A sticky folder that anyone may write to serves for the nodes' sockets:
// the node's own is watched.
TEST(WatchTrust, ANodesOwnSocketInAStickyFolderIsWatched) {
  WatchedNode node;
  if (!node.ok()) GTEST_SKIP() << "no pseudo-terminal";
  ASSERT_EQ(chmod(node.watch_dir.path().c_str(), 01777), 0);
  node.start(MORVANE_DEMO);
  Watcher watcher;
  watcher.start(node);
  ASSERT_TRUE(watcher.sees(node, kMenuPrompt)) << watcher.screen.text() << watcher.told(node);
  watcher.press(kDetach);
  expect_exit(watcher.process->wait(kRunTimeoutMs), 0);
  node.caller_types("Q");
  node.finish();
}

TEST(WatchCommandLine, HelpVersionAndWhatIsRefused) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> settings;
    int code;
    std::string out, err;  // the start of each
  };
  const Case cases[] = {
      {{"--help"}, {}, 0, "Usage: morvane-watch [NODE]\n", ""},
      {{"--version"}, {}, 0, std::string("morvane-watch (Morvane) ") + "3.6\n", ""},
      {{"x"}, {"MORVANE_WATCH_DIR=/"}, 2, "", "morvane-watch: x: not a node number (0 to 255)\n"},
      {{}, {}, 2, "", "morvane-watch: MORVANE_WATCH_DIR is not set"},
      {{"1"},
       {"MORVANE_WATCH_DIR=/nonexistent"},
       2,
       "",
       "morvane-watch: MORVANE_WATCH_DIR=/nonexistent: no such folder\n"},
      {{"1"}, {"MORVANE_WATCH_DIR=/"}, 2, "", "morvane-watch: watching a node needs a terminal\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
    Pipe out, err;
    ChildSetup setup;
    setup.arguments = {MORVANE_WATCH};
    setup.arguments.insert(setup.arguments.end(), c.words.begin(), c.words.end());
    setup.environment = morvane::testing_support::door_environment(c.settings);
    setup.descriptors = {{1, out.write_end.get()}, {2, err.write_end.get()}};
    ChildProcess program(setup);
    out.write_end.reset();
    err.write_end.reset();
    program.collect(out.read_end.get());
    program.collect(err.read_end.get());
    expect_exit(program.wait(kRunTimeoutMs), c.code);
    EXPECT_EQ(program.collected(out.read_end.get()).substr(0, c.out.size()), c.out);
    EXPECT_EQ(program.collected(err.read_end.get()).substr(0, c.err.size()), c.err);
    if (c.out.empty()) {
      EXPECT_EQ(program.collected(out.read_end.get()), "");
    }
  }
}

}  // namespace
