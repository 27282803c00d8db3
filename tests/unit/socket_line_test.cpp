// The socket line: the test holds the caller's end of a connected socket.
// SIGPIPE keeps its default action in this process on purpose: a send to a
// closed peer that raised it would end the test run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "morvane/platform/failure.h"
#include "morvane/platform/lines/lines_linux.h"
#include "morvane/testing/fake_clock.h"
#include "tests/support/door_run.h"
#include "tests/support/line_probe.h"

namespace {

using morvane::testing_support::carrier;
using morvane::testing_support::drain;
using morvane::testing_support::failure_of;

using morvane::Bytes;
using morvane::platform::Failure;
using morvane::platform::LineCodingOptions;
using morvane::platform::SocketLine;
using morvane::testing::FakeClock;

constexpr int kEventWaitMs = 5000;  // an upper bound for bytes in flight, not a pause
constexpr const char* kOpenText = "COM1:38400,N,8,1,DS,CD,CS";
const Bytes kOffers = "\xFF\xFB\x01\xFF\xFB\x03";  // WILL ECHO, WILL SUPPRESS-GO-AHEAD

constexpr LineCodingOptions kTelnet{true, false};
constexpr LineCodingOptions kRaw{false, false};

struct Pair {
  int line_end = -1;
  int caller_end = -1;
  Pair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      line_end = fds[0];
      caller_end = fds[1];
    }
  }
  ~Pair() {
    close_caller();
    if (line_end >= 0) ::close(line_end);
  }
  void close_caller() {
    if (caller_end >= 0) ::close(caller_end);
    caller_end = -1;
  }
};

// A connected TCP pair over the loopback interface.
struct TcpPair : Pair {
  TcpPair() {
    ::close(line_end);
    ::close(caller_end);
    std::tie(caller_end, line_end) = morvane::testing_support::tcp_pair();
  }
  // Closes the caller's end with a reset instead of an orderly close.
  void reset_caller() {
    linger abort{1, 0};
    ::setsockopt(caller_end, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close_caller();
  }
};

// A socket line on the line's end of a fresh local socket pair, or of a TCP
// pair over the loopback interface.
struct LineOnPair {
  LineOnPair(bool tcp, LineCodingOptions coding)
      : pair(tcp ? tcp_pair : local_pair), line(pair.line_end, coding, clock) {}
  Pair local_pair;
  TcpPair tcp_pair;
  Pair& pair;
  FakeClock clock;
  SocketLine line;
};

void send_all(int fd, const Bytes& bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
}

// What has come on `fd` so far, without waiting for more.
Bytes receive_now(int fd) {
  Bytes got;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

// Waits in poll() for something to happen on `fd` (bytes, close or reset).
void wait_for_event(int fd) {
  pollfd watch{fd, POLLIN | POLLRDHUP, 0};
  ::poll(&watch, 1, kEventWaitMs);
}

#define NEED(pair) \
  if ((pair).line_end < 0) GTEST_SKIP() << "no connected socket pair here"

TEST(SocketLine, TelnetOffersAtOpenAndDoublesIacOut) {
  Pair pair;
  NEED(pair);
  FakeClock clock;
  SocketLine line(pair.line_end, kTelnet, clock);
  EXPECT_EQ(line.poll_descriptor(), -1);
  line.open(kOpenText);
  EXPECT_EQ(line.poll_descriptor(), pair.line_end);
  line.write(
      "a\xFF"
      "b\r\n");
  EXPECT_EQ(receive_now(pair.caller_end), kOffers +
                                              "a\xFF\xFF"
                                              "b\r\n");
}

TEST(SocketLine, NegotiationStrippedAndAnsweredSplitAtEveryByte) {
  const Bytes raw = "x\xFF\xFD\x1Fy\xFF\xFA\x18\x01\xFF\xF0z\r\n\xFF\xFF";
  for (std::size_t split = 0; split <= raw.size(); ++split) {
    Pair pair;
    NEED(pair);
    FakeClock clock;
    SocketLine line(pair.line_end, kTelnet, clock);
    line.open(kOpenText);
    receive_now(pair.caller_end);  // the offers
    send_all(pair.caller_end, raw.substr(0, split));
    Bytes got = drain(line);
    send_all(pair.caller_end, raw.substr(split));
    got += drain(line);
    EXPECT_EQ(got, "xyz\r\xFF") << "split at " << split;
    EXPECT_EQ(receive_now(pair.caller_end), "\xFF\xFC\x1F") << "WONT NAWS, split at " << split;
  }
}

TEST(SocketLine, TelnetOffPassesBytesAsTheyAre) {
  Pair pair;
  NEED(pair);
  FakeClock clock;
  SocketLine line(pair.line_end, kRaw, clock);
  line.open(kOpenText);
  line.write("\xFF\r\n");
  EXPECT_EQ(receive_now(pair.caller_end), "\xFF\r\n") << "no offers, no doubling";
  send_all(pair.caller_end, Bytes("\xFF\xFD\x1F\r\0", 5));
  EXPECT_EQ(drain(line), Bytes("\xFF\xFD\x1F\r\0", 5));
  EXPECT_EQ(receive_now(pair.caller_end), "") << "nothing answered";
}

TEST(SocketLine, Utf8BothWays) {
  Pair pair;
  NEED(pair);
  FakeClock clock;
  SocketLine line(pair.line_end, LineCodingOptions{true, true}, clock);
  line.open(kOpenText);
  receive_now(pair.caller_end);
  line.write("\x82\xC9\xCD\xBB");  // e acute and a box top
  EXPECT_EQ(receive_now(pair.caller_end), "\xC3\xA9\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
  const Bytes typed = "\xC3\xA9t\xC3\xA9";  // "ete" with accents
  for (char byte : typed) send_all(pair.caller_end, Bytes(1, byte));
  EXPECT_EQ(drain(line), "\x82t\x82");
}

// A UTF-8 character held back from one read and cut short by the next comes
// out as '?' ahead of the byte that cut it: one byte more than the read took.
// The receive buffer still never holds more than its size.
TEST(SocketLine, ReceiveBufferBoundHoldsWhenDecodingLengthensARead) {
  Pair pair;
  NEED(pair);
  FakeClock clock;
  SocketLine line(pair.line_end, LineCodingOptions{false, true}, clock);
  line.open(kOpenText);
  const std::size_t size = morvane::platform::kReceiveBufferSize;
  send_all(pair.caller_end, Bytes(size - 1, 'a') + "Ã");  // the last character half sent
  EXPECT_EQ(line.waiting(), static_cast<int>(size - 1));
  send_all(pair.caller_end, "b");
  EXPECT_EQ(line.waiting(), static_cast<int>(size - 1)) << "no room for what \"b\" may give";
  EXPECT_EQ(line.poll_descriptor(), -1);
  line.read_one();
  EXPECT_EQ(line.waiting(), static_cast<int>(size));
  Bytes rest;
  while (line.waiting() > 0) rest.push_back(static_cast<char>(line.read_one()));
  EXPECT_EQ(rest.substr(rest.size() - 2), "?b");
}

// A caller who goes, by an orderly close or a reset, in either coding: the
// line's writes find nobody (EPIPE, ECONNRESET, never SIGPIPE) and the
// carrier is gone.
TEST(SocketLine, PeerCloseOrResetIsCarrierLoss) {
  struct Case {
    const char* name;
    LineCodingOptions coding;
    bool reset;  // a TCP reset instead of an orderly close
  };
  const Case cases[] = {
      {"close, telnet", kTelnet, false},
      {"close, telnet off", kRaw, false},
      {"reset, telnet", kTelnet, true},
      {"reset, telnet off", kRaw, true},
  };
  for (const Case& c : cases) {
    LineOnPair t(c.reset, c.coding);
    NEED(t.pair);
    t.line.open(kOpenText);
    EXPECT_TRUE(carrier(t.line)) << c.name;
    if (c.reset) {
      t.tcp_pair.reset_caller();
      wait_for_event(t.pair.line_end);
    } else {
      t.pair.close_caller();
    }
    for (int i = 0; i < 3; ++i) t.line.write("Are you there?\r\n");
    EXPECT_FALSE(carrier(t.line)) << c.name;
    EXPECT_EQ(t.line.waiting(), 0) << c.name;
    EXPECT_EQ(t.line.poll_descriptor(), -1) << c.name;
  }
}

// A caller who typed and then hung up: the carrier is seen lost before any
// write finds the peer gone, and a write after it is dropped quietly.
TEST(SocketLine, CarrierLossSeenWithoutAWrite) {
  struct Case {
    const char* name;
    LineCodingOptions coding;
    bool tcp;  // over the loopback interface instead of a local socket pair
  };
  const Case cases[] = {
      {"local socket, telnet off", kRaw, false},
      {"TCP, telnet", kTelnet, true},
  };
  for (const Case& c : cases) {
    LineOnPair t(c.tcp, c.coding);
    NEED(t.pair);
    t.line.open(kOpenText);
    send_all(t.pair.caller_end, "typed, then hung up");
    t.pair.close_caller();
    wait_for_event(t.pair.line_end);
    EXPECT_FALSE(carrier(t.line)) << c.name;
    t.line.write("nobody reads this\r\n");
  }
}

TEST(SocketLine, CloseKeepsTheConnectionAndTheCarrierReadable) {
  Pair pair;
  NEED(pair);
  FakeClock clock;
  SocketLine line(pair.line_end, kRaw, clock);
  line.open(kOpenText);
  line.close();
  EXPECT_FALSE(line.is_open());
  EXPECT_EQ(line.poll_descriptor(), -1);
  EXPECT_GE(::fcntl(pair.line_end, F_GETFD), 0) << "the descriptor stays open";
  EXPECT_TRUE(carrier(line));
  line.set_modem_control(line.modem_control() | morvane::platform::modem::kControlDtr);
  EXPECT_TRUE(line.modem_control() & morvane::platform::modem::kControlDtr);
  EXPECT_EQ(failure_of([&] { line.write("x"); }), morvane::platform::failure::kBadFileMode);
  pair.close_caller();
  EXPECT_FALSE(carrier(line));
}

TEST(SocketLine, OpenChecksTheTextAndTheDescriptor) {
  Pair pair;
  NEED(pair);
  FakeClock clock;
  SocketLine line(pair.line_end, kRaw, clock);
  EXPECT_EQ(failure_of([&] { line.open("garbage"); }), morvane::platform::failure::kBadFileName);
  ASSERT_EQ(::fcntl(pair.line_end, F_SETFD, 0), 0);  // as the board hands it over
  line.open("COM2:2400 ,E,7,1,DS,CD");               // the device is ignored
  EXPECT_NE(::fcntl(pair.line_end, F_GETFD) & FD_CLOEXEC, 0)
      << "a program the door starts would hold the caller's line";
  EXPECT_EQ(failure_of([&] { line.open(kOpenText); }),
            morvane::platform::failure::kFileAlreadyOpen);

  SocketLine no_socket(-1, kRaw, clock);
  EXPECT_EQ(failure_of([&] { no_socket.open(kOpenText); }),
            morvane::platform::failure::kDeviceUnavailable);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  SocketLine a_pipe(pipe_fds[0], kRaw, clock);
  EXPECT_EQ(failure_of([&] { a_pipe.open(kOpenText); }),
            morvane::platform::failure::kDeviceUnavailable);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

// A clock that moves by `step` milliseconds each time it is read, so a line
// that takes nothing reaches the stall limit at once.
class SteppingClock : public morvane::platform::Clock {
 public:
  explicit SteppingClock(std::int64_t step) : step_(step) {}
  morvane::platform::LocalTime now() override { return {}; }
  std::int64_t monotonic_ms() override { return ms_ += step_; }

 private:
  std::int64_t step_;
  std::int64_t ms_ = 0;
};

TEST(SocketLine, StalledWriteTimesOutAndItsRepeatSendsOnlyTheRest) {
  Pair pair;
  NEED(pair);
  int small = 4096;
  ::setsockopt(pair.line_end, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::setsockopt(pair.caller_end, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  SteppingClock clock(morvane::platform::kWriteStallMs);
  SocketLine line(pair.line_end, kRaw, clock);
  line.open(kOpenText);

  Bytes text;
  for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + "\r\n";
  Bytes received;
  int stalls = 0;
  for (;;) {
    int number = failure_of([&] { line.write(text); });  // the failure handler's repeat
    received += receive_now(pair.caller_end);
    if (number == 0) break;
    ASSERT_EQ(number, morvane::platform::failure::kPortTimeout);
    ASSERT_LT(++stalls, 10000);
  }
  received += receive_now(pair.caller_end);
  EXPECT_GT(stalls, 0) << "the caller's buffer was meant to fill";
  EXPECT_EQ(received.size(), text.size());
  EXPECT_TRUE(received == text) << "every byte once and in order";
}

}  // namespace
