// The Linux event wait sleeps until something new happens: what has already
// arrived and is left unread must not wake it again and again.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "morvane/platform/event_wait_linux.h"
#include "morvane/platform/lines/lines_linux.h"
#include "morvane/testing/fake_clock.h"
#include "morvane/testing/fake_line.h"
#include "morvane/tools/pseudo_terminal.h"

namespace {

using morvane::platform::LinuxEventWait;
using morvane::platform::LocalTime;
using morvane::testing::FakeClock;

// The clock stands one millisecond before the next second, so a wait that
// does sleep ends at once; what the tests look at is what it sleeps on.
LocalTime just_before_a_second() {
  LocalTime time;
  time.millisecond = 999;
  return time;
}

bool readable_now(int fd) {
  pollfd watch{fd, POLLIN, 0};
  return ::poll(&watch, 1, 0) > 0;
}

struct SocketCaller {
  int line_end = -1;
  int caller_end = -1;
  SocketCaller() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      line_end = fds[0];
      caller_end = fds[1];
    }
  }
  ~SocketCaller() {
    ::close(caller_end);
    ::close(line_end);
  }
  void send(const std::string& bytes) const {
    ASSERT_EQ(::write(caller_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

TEST(LinuxEventWait, BytesLeftUnreadOnTheLineDoNotKeepWakingIt) {
  SocketCaller caller;
  FakeClock clock(just_before_a_second());
  morvane::platform::SocketLine line(caller.line_end, {false, false}, clock);
  line.open("COM1:38400,N,8,1,DS,CD,CS");
  morvane::platform::TerminalKeyboard headless(clock, -1);
  LinuxEventWait wait(headless, line, clock);

  caller.send("typed ahead");
  wait.wait({.caller_input = true});
  EXPECT_FALSE(readable_now(line.poll_descriptor())) << "the next poll would return at once";
  EXPECT_EQ(line.waiting(), 11) << "nothing lost: the bytes wait in the line";

  // A full receive buffer leaves the line out of the poll until the door reads.
  caller.send(std::string(morvane::platform::kReceiveBufferSize, 'x'));
  wait.wait({.caller_input = true});
  EXPECT_EQ(line.poll_descriptor(), -1);
  EXPECT_EQ(line.waiting(), static_cast<int>(morvane::platform::kReceiveBufferSize));
  line.read_one();
  EXPECT_EQ(line.poll_descriptor(), caller.line_end);
}

TEST(LinuxEventWait, KeysLeftUnreadDoNotKeepWakingIt) {
  morvane::tools::PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  FakeClock clock(just_before_a_second());
  morvane::testing::FakeLine line;
  morvane::platform::TerminalKeyboard keyboard(clock, pty.terminal());
  ASSERT_TRUE(keyboard.active());
  LinuxEventWait wait(keyboard, line, clock);

  pty.type("ab");
  pollfd arrived{pty.terminal(), POLLIN, 0};
  ASSERT_GT(::poll(&arrived, 1, 5000), 0);
  wait.wait({});
  EXPECT_TRUE(keyboard.keys_buffered());
  EXPECT_FALSE(readable_now(pty.terminal()));
  ASSERT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.read_byte(), 'a');
  EXPECT_EQ(keyboard.read_byte(), 'b');
  clock.advance_ms(1000 -
                   morvane::platform::TerminalKeyboard::kAskEveryMs);  // the waits end at once
}

// A look at the keys asks the terminal only when it may have something: a
// wait that watched it and found it quiet answers the looks after it (output
// looks with every line, the input engine on every turn), until a look
// afresh before the caller's line is read, the terminal found readable by a
// wait, or kAskEveryMs on the clock. A key typed meanwhile is not lost: it
// waits in the terminal for the look that asks.
TEST(LinuxEventWait, AQuietKeyboardAnswersLooksWithoutAskingTheTerminal) {
  morvane::tools::PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  FakeClock clock(just_before_a_second());
  morvane::testing::FakeLine line;
  morvane::platform::TerminalKeyboard keyboard(clock, pty.terminal());
  ASSERT_TRUE(keyboard.active());
  LinuxEventWait wait(keyboard, line, clock);
  const auto type_and_arrive = [&](const char* key) {
    pty.type(key);
    pollfd arrived{pty.terminal(), POLLIN, 0};
    ASSERT_GT(::poll(&arrived, 1, 5000), 0);
  };

  wait.wait({});  // nothing typed: the poll watched the terminal, quiet
  type_and_arrive("a");
  keyboard.look_afresh();  // the wait has just watched it: still its word
  for (int look = 0; look < 15; ++look) EXPECT_FALSE(keyboard.key_waiting()) << look;
  keyboard.look_afresh();  // a look came since: this one asks
  ASSERT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.read_byte(), 'a');

  type_and_arrive("b");
  for (int look = 0; look < 40; ++look) ASSERT_FALSE(keyboard.key_waiting()) << look;
  clock.advance_ms(morvane::platform::TerminalKeyboard::kAskEveryMs);
  int looks = 0;
  while (!keyboard.key_waiting()) ASSERT_LT(++looks, 16) << "asked within 16 looks";
  EXPECT_EQ(keyboard.read_byte(), 'b');
  clock.advance_ms(1000 -
                   morvane::platform::TerminalKeyboard::kAskEveryMs);  // the waits end at once

  // A wait that finds the terminal readable sends the next look to it; so
  // does one that left the keys out of its poll.
  for (const bool local_keys : {true, false}) {
    SCOPED_TRACE(local_keys ? "found readable" : "not watched");
    wait.wait({});
    EXPECT_FALSE(keyboard.key_waiting());
    type_and_arrive("c");
    wait.wait({.local_keys = local_keys});
    ASSERT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.read_byte(), 'c');
  }
}

// A lone Esc the sysop pressed is decided by the time that follows it. Only a
// wait that reads keys settles it; a wait that does not (a tune played to
// its end, the farewell's dots), or that has keys waiting for the loop
// already, must not end its sleep for it, which would come due at once and
// spin.
TEST(LinuxEventWait, APendingLoneEscLimitsOnlyAWaitThatReadsKeys) {
  struct Case {
    const char* title;
    const char* typed;
    bool local_keys;
    int limit;  // -1: none
  };
  const Case cases[] = {
      {"a wait for keys, the Esc not yet due", "\x1b", true, 50},
      {"a wait that reads no keys", "\x1b", false, -1},
      {"a key waiting before the Esc", "x\x1b", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::tools::PseudoTerminal pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    FakeClock clock;
    morvane::testing::FakeLine line;
    morvane::platform::TerminalKeyboard keyboard(clock, pty.terminal());
    ASSERT_TRUE(keyboard.active());
    LinuxEventWait wait(keyboard, line, clock);
    pty.type(c.typed);
    pollfd arrived{pty.terminal(), POLLIN, 0};
    ASSERT_GT(::poll(&arrived, 1, 5000), 0);
    keyboard.key_waiting();  // the loop's look: the Esc is pending in the decoder
    ASSERT_GT(keyboard.ms_until_escape_timeout(), 0);
    clock.advance_ms(keyboard.ms_until_escape_timeout() - 50);
    EXPECT_EQ(wait.escape_limit_ms({.local_keys = c.local_keys}), c.limit);
  }
}

TEST(EventWaitTimeout, ToTheNextSecondOrMinuteCutByTheEscAndTheDeadline) {
  struct Case {
    int second, millisecond, escape_ms;
    std::int64_t deadline_ms;
    bool to_next_minute;
    int timeout_ms;
  };
  const Case cases[] = {
      {0, 0, -1, -1, false, 1000},     {59, 999, -1, -1, false, 1}, {0, 0, -1, -1, true, 60'000},
      {30, 250, -1, -1, true, 29'750}, {59, 999, -1, -1, true, 1},  {10, 0, 40, -1, true, 40},
      {10, 0, -1, 2'000, true, 2'000}, {10, 0, -1, 0, true, 0},
  };
  for (const Case& c : cases) {
    LocalTime now;
    now.second = c.second;
    now.millisecond = c.millisecond;
    EXPECT_EQ(
        morvane::platform::event_wait_timeout_ms(now, c.escape_ms, c.deadline_ms, c.to_next_minute),
        c.timeout_ms)
        << c.second << "." << c.millisecond << " s, by minutes " << c.to_next_minute;
  }
}

// Bytes that arrive after the loop's last look but before the wait sleeps
// are taken in by the wait's own look; a wait by minutes for the caller must
// then end at once, not at the next minute.
TEST(LinuxEventWait, BytesItTookInItselfEndAWaitForTheCallerAtOnce) {
  SocketCaller caller;
  FakeClock clock;  // at a whole minute: a sleep would last the whole of it
  morvane::platform::SocketLine line(caller.line_end, {false, false}, clock);
  line.open("COM1:38400,N,8,1,DS,CD,CS");
  morvane::platform::TerminalKeyboard headless(clock, -1);
  LinuxEventWait wait(headless, line, clock);

  caller.send("y");
  pollfd arrived{caller.line_end, POLLIN, 0};
  ASSERT_GT(::poll(&arrived, 1, 5000), 0);
  const auto started = std::chrono::steady_clock::now();
  wait.wait({.caller_input = true, .clock_minutes = true});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30))
      << "slept to the minute with the caller's byte in hand";
  EXPECT_EQ(line.waiting(), 1);
}

}  // namespace
