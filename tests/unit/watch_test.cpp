// Watching a node, in one process: the frames of the watch socket, the
// sysop's keyboard of two sources, and the door's side of the socket with
// real watchers connected to it: what a watcher's terminal shows (rendered
// by libvterm) against the virtual screen's cells, a watcher that stops
// reading, who types, and the socket file's removal.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "morvane/platform/cp437.h"
#include "morvane/platform/event_wait_linux.h"
#include "morvane/platform/keyboard/sysop_keyboard.h"
#include "morvane/platform/process/signal_removals_linux.h"
#include "morvane/platform/watch/watch_protocol.h"
#include "morvane/platform/watch/watch_server_linux.h"
#include "morvane/testing/fake_clock.h"
#include "morvane/testing/fake_keyboard.h"
#include "morvane/testing/fake_line.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/testing/fake_process.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::platform::Cell;
using morvane::platform::VirtualScreen;
using morvane::testing::TempDir;
using morvane::testing_support::VtermScreen;
namespace protocol = morvane::platform::watch;
using protocol::Message;

TEST(WatchFrames, ComeOutWholeHoweverTheStreamIsCut) {
  const std::string big(protocol::kMaxPayload + 10, 'x');
  const std::string stream = protocol::frame(Message::kAttach, protocol::size_payload(50, 132)) +
                             protocol::frame(Message::kKeys, "\x1bOS") +
                             protocol::frame(Message::kList) +
                             protocol::frame(Message::kScreen, big);
  for (std::size_t cut = 0; cut <= stream.size(); cut += cut < 40 ? 1 : 997) {
    SCOPED_TRACE(cut);
    protocol::FrameReader reader;
    std::vector<protocol::Frame> frames;
    protocol::Frame frame;
    reader.feed(std::string_view(stream).substr(0, cut));
    while (reader.next(frame)) frames.push_back(frame);
    reader.feed(std::string_view(stream).substr(cut));
    while (reader.next(frame)) frames.push_back(frame);
    ASSERT_EQ(frames.size(), 5u) << "a payload over the limit goes as two frames";
    int rows = 0, columns = 0;
    EXPECT_TRUE(protocol::read_size(frames[0].payload, rows, columns));
    EXPECT_EQ(rows, 50);
    EXPECT_EQ(columns, 132);
    EXPECT_EQ(frames[1].payload, "\x1bOS");
    EXPECT_EQ(frames[2].type, Message::kList);
    EXPECT_EQ(frames[3].payload + frames[4].payload, big);
    EXPECT_EQ(reader.held(), 0u);
  }
  // What is held is only what has not come out: here a frame's first bytes.
  protocol::FrameReader reader;
  protocol::Frame frame;
  reader.feed(protocol::frame(Message::kKeys, "ab") + "\"NZ");
  ASSERT_TRUE(reader.next(frame));
  EXPECT_FALSE(reader.next(frame));
  EXPECT_EQ(reader.held(), 3u);
}

TEST(WatchFrames, SummaryReadsBackAndBadOnesAreRefused) {
  protocol::Summary summary{12, "JO\tHN", "KravMsgs 1.0", "00:42"};
  protocol::Summary back;
  ASSERT_TRUE(protocol::read_summary(protocol::summary_payload(summary), back));
  EXPECT_EQ(back.node, 12);
  EXPECT_EQ(back.caller, "JO HN") << "a tab in a field cannot part it";
  EXPECT_EQ(back.door, "KravMsgs 1.0");
  EXPECT_EQ(back.time_left, "00:42");
  for (const char* bad : {"", "1\ta\tb", "x\ta\tb\tc", "1\ta\tb\tc\td"})
    EXPECT_FALSE(protocol::read_summary(bad, back)) << bad;
}

// The group of MORVANE_WATCH_GROUP: a number as it is, a name as the
// system's name services know it (this test's own group, looked up here by
// the C library in this dynamically linked test), and a name no one knows
// with the reason for the sysop.
TEST(WatchGroup, ANumberOrANameTheSystemKnows) {
  const group* own = getgrgid(getgid());
  ASSERT_NE(own, nullptr);
  const std::string unknown = "morvane-no-such-group";
  struct Case {
    std::string setting;
    std::optional<gid_t> gid;
  } cases[] = {
      {"65534", 65534},
      {own->gr_name, own->gr_gid},
      {unknown, std::nullopt},
      {"99999999999999999999", std::nullopt},  // no gid, and no group's name
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(morvane::platform::watch_group(c.setting, problem), c.gid) << c.setting;
    EXPECT_EQ(problem.empty(), c.gid.has_value()) << c.setting;
  }
  std::string problem;
  morvane::platform::watch_group(unknown, problem);
  EXPECT_EQ(problem, "MORVANE_WATCH_GROUP=" + unknown +
                         ": no such group; only the node's own user and root can watch");
}

TEST(SysopKeyboard, BothSourcesTypeAndAnExtendedKeyIsNeverSplit) {
  morvane::testing::FakeKeyboard local;
  morvane::testing::FakeKeyboard watcher;
  morvane::platform::SysopKeyboard keys(local, watcher);
  watcher.press_extended(morvane::platform::scan::kF4);  // at the watcher
  local.type("a");
  ASSERT_TRUE(keys.key_waiting());
  EXPECT_EQ(keys.read_byte(), 'a') << "the node's own keyboard first";
  EXPECT_FALSE(keys.last_key_from_watcher());
  EXPECT_EQ(keys.read_byte(), 0);
  local.press_extended(
      morvane::platform::scan::kF1);  // locally, between the watcher's 0 and its scan code
  EXPECT_EQ(keys.peek_byte(), 62);
  EXPECT_EQ(keys.read_byte(), 62);
  EXPECT_TRUE(keys.last_key_from_watcher());
  EXPECT_EQ(keys.read_byte(), 0);
  EXPECT_EQ(keys.read_byte(), 59);
  EXPECT_FALSE(keys.key_waiting());
}

// A watcher connected to the server: what it is sent, drawn on a terminal.
struct TestWatcher {
  int fd = -1;
  VtermScreen screen;
  protocol::FrameReader reader;
  std::vector<protocol::Frame> others;  // frames other than kScreen
  bool typing = false;
  std::size_t screen_bytes = 0;

  TestWatcher(const std::string& path, int rows = 25, int columns = 80) : screen(rows, columns) {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    send(protocol::frame(Message::kAttach, protocol::size_payload(rows, columns) + "xterm"));
  }
  ~TestWatcher() { close(fd); }
  void send(const std::string& bytes) const {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  void type(const std::string& keys) const { send(protocol::frame(Message::kKeys, keys)); }
  // Reads everything sent so far.
  void read() {
    char buffer[65536];
    ssize_t got;
    while ((got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      protocol::Frame frame;
      while (reader.next(frame)) {
        if (frame.type == Message::kScreen) {
          screen.feed(frame.payload);
          screen_bytes += frame.payload.size();
        } else {
          if (frame.type == Message::kTyping) typing = frame.payload == std::string(1, '\1');
          others.push_back(frame);
        }
      }
    }
  }
};

// The door's side on a real socket, and the one wait that serves it.
struct ServedNode {
  morvane::testing::TempDir dir;
  morvane::testing::FakeClock clock{morvane::platform::LocalTime{2026, 12, 22, 10, 0, 0, 999}};
  VirtualScreen screen;
  morvane::testing::FakeProcess process;
  morvane::platform::WatchServer server{screen, clock, dir.path().string(), std::nullopt, process};
  morvane::platform::TerminalKeyboard headless{clock, -1};
  morvane::testing::FakeLine line;
  morvane::platform::LinuxEventWait wait{headless, line, clock, nullptr, &server};

  ServedNode() { server.open(4); }
  // A few turns of the wait (each sleeps at most until the clock's next second, 1 ms away).
  void turns(int count = 3) {
    for (int n = 0; n < count; ++n) wait.wait({});
  }
};

// The look of a cell of the virtual screen, and of the watcher's terminal.
std::string look(const Cell& cell) {
  auto ansi = [](int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); };
  return std::string(morvane::platform::cp437_glyph(cell.ch)) + " fg" +
         std::to_string(ansi(cell.attr & 7)) + " bg" + std::to_string(ansi((cell.attr >> 4) & 7)) +
         ((cell.attr & 8) ? " bold" : "") + ((cell.attr & 0x80) ? " blink" : "");
}
std::string look(const VtermScreen& screen, int row, int column) {
  return screen.cell_text(row, column) + " fg" + std::to_string(screen.fg(row, column)) + " bg" +
         std::to_string(screen.bg(row, column)) + (screen.bold(row, column) ? " bold" : "") +
         (screen.blink(row, column) ? " blink" : "");
}

// Every cell different from the last picture: characters and colours of all kinds.
void paint_picture(VirtualScreen& screen, int picture) {
  for (int row = 1; row <= VirtualScreen::kRows; ++row)
    for (int column = 1; column <= VirtualScreen::kColumns; ++column)
      screen.put(row, column,
                 Cell{static_cast<std::uint8_t>(33 + (row * 7 + column + picture) % 220),
                      static_cast<std::uint8_t>((row * 13 + column * 5 + picture) % 256)});
  screen.set_cursor(1 + picture % 25, 1 + picture % 80);
}

void expect_same_screen(const VirtualScreen& screen, const VtermScreen& watcher) {
  for (int row = 1; row <= VirtualScreen::kRows; ++row)
    for (int column = 1; column <= VirtualScreen::kColumns; ++column)
      ASSERT_EQ(look(watcher, row, column), look(screen.cell(row, column)))
          << "row " << row << ", column " << column;
  EXPECT_EQ(watcher.cursor_row(), screen.cursor_row());
  EXPECT_EQ(watcher.cursor_col(), screen.cursor_column());
}

TEST(WatchServer, AWatcherSeesEveryCellOfTheScreen) {
  ServedNode node;
  struct stat made {};
  ASSERT_EQ(lstat(node.server.path().c_str(), &made), 0);
  EXPECT_TRUE(S_ISSOCK(made.st_mode));
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  TestWatcher watcher(node.server.path());
  paint_picture(node.screen, 0);
  node.turns();
  watcher.read();
  EXPECT_TRUE(watcher.typing);
  expect_same_screen(node.screen, watcher.screen);
  // A few cells changed: only they go out.
  node.screen.put(10, 10, Cell{'#', 0x1E});
  node.screen.put(25, 80, Cell{0xDB, 0x8C});
  node.turns();
  watcher.read();
  expect_same_screen(node.screen, watcher.screen);
}

TEST(WatchServer, AWatcherThatStopsReadingMissesUpdatesAndGetsTheWholeScreenAfter) {
  ServedNode node;
  TestWatcher stalled(node.server.path());
  TestWatcher reading(node.server.path());
  node.turns();
  // Far more than a socket holds: every turn changes every cell. The door's
  // turns never wait for the watcher that does not read.
  for (int picture = 1; picture <= 60; ++picture) {
    paint_picture(node.screen, picture);
    node.turns(1);
    reading.read();
    expect_same_screen(node.screen, reading.screen);
  }
  // It reads again: once it has taken what was queued, the whole screen as it is now.
  for (int n = 0; n < 50; ++n) {
    stalled.read();
    node.turns(1);
  }
  stalled.read();
  expect_same_screen(node.screen, stalled.screen);
  EXPECT_LT(stalled.screen_bytes, reading.screen_bytes / 2) << "the updates meanwhile were dropped";
}

TEST(WatchServer, OneWatcherTypesAndTheKeysPassWhenItLeaves) {
  ServedNode node;
  morvane::platform::SysopKeyboard keys(node.headless, node.server.keys());
  auto first = std::make_unique<TestWatcher>(node.server.path());
  node.turns();
  TestWatcher second(node.server.path());
  node.turns();
  first->read();
  second.read();
  EXPECT_TRUE(first->typing);
  EXPECT_FALSE(second.typing);
  EXPECT_EQ(node.server.watchers(), 2);

  second.type("\x1bOS");     // F4 from the one who looks: dropped
  first->type("\x1b[21~x");  // F10 and x from the one who types
  node.turns();
  std::string got;
  while (keys.key_waiting()) got += static_cast<char>(keys.read_byte());
  EXPECT_EQ(got, std::string("\0\x44x", 3));
  EXPECT_TRUE(keys.last_key_from_watcher());

  first.reset();  // it detaches
  node.turns();
  second.read();
  EXPECT_TRUE(second.typing) << "told it types now";
  second.type("\x1b");  // a lone Esc: settled once the decoder's time is up
  node.turns();
  EXPECT_FALSE(keys.key_waiting());
  node.clock.advance_ms(morvane::platform::KeyDecoder::kEscapeTimeoutMs);
  ASSERT_TRUE(keys.key_waiting());
  EXPECT_EQ(keys.read_byte(), 27);
}

// A node takes kMostConnections at once; the one after them is told why and
// hung up on, and once one leaves there is room again.
TEST(WatchServer, TheConnectionPastTheMostIsRefusedWithTheReason) {
  ServedNode node;
  std::vector<std::unique_ptr<TestWatcher>> watchers;
  for (int n = 0; n < morvane::platform::WatchServer::kMostConnections; ++n) {
    watchers.push_back(std::make_unique<TestWatcher>(node.server.path()));
    node.turns(1);  // taken in before the socket's backlog fills
  }
  node.turns();
  EXPECT_EQ(node.server.watchers(), morvane::platform::WatchServer::kMostConnections);
  TestWatcher refused(node.server.path());
  node.turns();
  refused.read();
  ASSERT_EQ(refused.others.size(), 1u);
  EXPECT_EQ(refused.others[0].type, Message::kRefused);
  EXPECT_EQ(refused.others[0].payload, "node 4 has as many watchers as it takes");
  char byte;
  EXPECT_EQ(recv(refused.fd, &byte, 1, MSG_DONTWAIT), 0) << "hung up on";
  EXPECT_EQ(node.server.watchers(), morvane::platform::WatchServer::kMostConnections);

  watchers.pop_back();  // one detaches
  node.turns();
  TestWatcher next(node.server.path());
  node.turns();
  next.read();
  EXPECT_EQ(node.server.watchers(), morvane::platform::WatchServer::kMostConnections);
  EXPECT_GT(next.screen_bytes, 0u) << "it watches";
}

TEST(WatchServer, ListRequestGetsTheSummaryAndTheEndRemovesTheSocket) {
  ServedNode node;
  node.server.describe({"John Smith", "KravMsgs 1.0", "00:42"});
  TestWatcher watcher(node.server.path());
  TestWatcher lister(node.server.path());  // attaches too; a list request is its own connection
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", node.server.path().c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string request = protocol::frame(Message::kList);
  ASSERT_EQ(write(fd, request.data(), request.size()), 3);
  node.turns();
  char buffer[256];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  ASSERT_GT(got, 0);
  protocol::FrameReader reader;
  reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  protocol::Frame frame;
  ASSERT_TRUE(reader.next(frame));
  EXPECT_EQ(frame.type, Message::kSummary);
  EXPECT_EQ(frame.payload, "4\tJohn Smith\tKravMsgs 1.0\t00:42");
  EXPECT_EQ(read(fd, buffer, sizeof buffer), 0) << "then it hangs up";
  close(fd);

  const std::string path = node.server.path();
  node.server.finish();
  struct stat gone {};
  EXPECT_NE(lstat(path.c_str(), &gone), 0) << "the socket is removed";
  watcher.read();
  ASSERT_FALSE(watcher.others.empty());
  EXPECT_EQ(watcher.others.back().type, Message::kEnded);
}

TEST(SignalRemovals, RemoveOnlyTheFileThatWasArmed) {
  morvane::testing::TempDir dir;
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced by another run's" : "still the run's own");
    dir.write("node1.sock", "the run's");
    struct stat made {};
    ASSERT_EQ(lstat(dir.file("node1.sock").c_str(), &made), 0);
    const int slot =
        morvane::platform::arm_removal(dir.file("node1.sock"), made.st_dev, made.st_ino);
    ASSERT_GE(slot, 0);
    if (replaced) {  // (made while the first still exists: an inode of its own)
      dir.write("other", "another run's");
      std::rename(dir.file("other").c_str(), dir.file("node1.sock").c_str());
    }
    morvane::platform::remove_armed_files();
    EXPECT_EQ(dir.exists("node1.sock"), replaced);
    morvane::platform::remove_armed_files();  // disarmed: nothing more happens
    EXPECT_EQ(dir.exists("node1.sock"), replaced);
    std::remove(dir.file("node1.sock").c_str());
  }
}

}  // namespace
