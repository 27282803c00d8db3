// The standard input and output line, with its descriptors handed in: a pair
// of pipes, or a pseudo-terminal, stands for what the board gives the door.
// SIGPIPE keeps its default action here: a write that raised it would end
// the test run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "morvane/platform/failure.h"
#include "morvane/platform/lines/lines_linux.h"
#include "morvane/testing/fake_clock.h"
#include "tests/support/line_probe.h"

namespace {

using morvane::testing_support::carrier;
using morvane::testing_support::drain;
using morvane::testing_support::failure_of;

using morvane::Bytes;
using morvane::platform::Failure;
using morvane::platform::LineCodingOptions;
using morvane::platform::StdioLine;
using morvane::testing::FakeClock;

constexpr int kEventWaitMs = 5000;  // an upper bound for bytes in flight, not a pause
constexpr const char* kOpenText = "COM1:2400 ,N,8,1,DS,CD";

// The caller types into `to_line`; the door's output comes out of `from_line`.
struct Pipes {
  // In both pairs index 0 is the reading end and index 1 the writing end; -1 marks an end that is
  // not open.
  int to_line[2] = {-1, -1};
  int from_line[2] = {-1, -1};
  Pipes() {
    if (::pipe(to_line) != 0 || ::pipe(from_line) != 0) to_line[0] = -1;
  }
  ~Pipes() {
    // Ends closed early were set to -1 and are skipped. Closing them twice could hit an unrelated
    // descriptor that had been given the same number.
    for (int fd : {to_line[0], to_line[1], from_line[0], from_line[1]})
      if (fd >= 0) ::close(fd);
  }
  int line_input() const { return to_line[0]; }
  int line_output() const { return from_line[1]; }
  // The few bytes a test types fit into an empty pipe, so this write does not block although
  // nobody is reading yet.
  void type(const Bytes& bytes) const {
    ASSERT_EQ(::write(to_line[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closes the only writing end. The reader first gets the bytes still in the pipe and then the
  // end of input.
  void end_input() {
    ::close(to_line[1]);
    to_line[1] = -1;
  }
  // With the only reading end gone, a write to the pipe fails, and a plain write would also raise
  // SIGPIPE.
  void stop_reading() {
    ::close(from_line[0]);
    from_line[0] = -1;
  }
  // Takes everything out of the pipe, so each call returns only what came since the last one.
  Bytes sent() const {
    Bytes got;
    char buffer[65536];
    for (;;) {
      pollfd watch{from_line[0], POLLIN, 0};
      // A timeout of 0 makes this a look, not a wait; without it the read would block on an empty
      // pipe.
      if (::poll(&watch, 1, 0) <= 0) return got;
      ssize_t n = ::read(from_line[0], buffer, sizeof buffer);
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }
};

TEST(StdioLine, BytesBothWaysOverPipes) {
  Pipes pipes;
  FakeClock clock;
  StdioLine line(pipes.line_input(), pipes.line_output(), LineCodingOptions{}, clock);
  EXPECT_EQ(line.poll_descriptor(), -1);
  line.open(kOpenText);
  EXPECT_EQ(line.poll_descriptor(), pipes.line_input());
  EXPECT_EQ(line.waiting(), 0);

  // Includes 0xFF, which telnet would double, as well as NUL, CR and the other control bytes.
  Bytes every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  line.write("Welcome\r\n");
  line.write(every_byte);
  EXPECT_EQ(pipes.sent(), "Welcome\r\n" + every_byte) << "telnet off: no offers, no doubling";
  pipes.type(every_byte);
  EXPECT_EQ(drain(line), every_byte);
  EXPECT_TRUE(carrier(line));
}

TEST(StdioLine, TelnetAndUtf8WhenAskedFor) {
  Pipes pipes;
  FakeClock clock;
  StdioLine line(pipes.line_input(), pipes.line_output(), LineCodingOptions{true, true}, clock);
  line.open(kOpenText);
  // IAC WILL ECHO and IAC WILL SUPPRESS-GO-AHEAD, offered as soon as the line opens.
  EXPECT_EQ(pipes.sent(), "\xFF\xFB\x01\xFF\xFB\x03");
  // 0x82 is e acute in code page 437, which is C3 A9 in UTF-8.
  line.write("\x82");
  EXPECT_EQ(pipes.sent(), "\xC3\xA9");
  // The command splits the two bytes of one character. Telnet has to be taken out before UTF-8 is
  // decoded, or C3 and A9 would never meet.
  pipes.type("\xC3\xFF\xFD\x18\xA9");  // e acute with IAC DO TTYPE inside
  EXPECT_EQ(drain(line), "\x82");
  // IAC WONT TTYPE, the refusal of the option just asked for.
  EXPECT_EQ(pipes.sent(), "\xFF\xFC\x18");
}

TEST(StdioLine, EndOfInputIsCarrierLoss) {
  Pipes pipes;
  FakeClock clock;
  StdioLine line(pipes.line_input(), pipes.line_output(), LineCodingOptions{}, clock);
  line.open(kOpenText);
  EXPECT_FALSE(line.loss_wakes_poll()) << "a broken output pipe shows only to the carrier look";
  pipes.end_input();
  EXPECT_FALSE(carrier(line));
  EXPECT_EQ(line.waiting(), 0);
  // An ended pipe counts as ready at once, so a caller still polling it would spin; -1 takes it
  // out of the wait.
  EXPECT_EQ(line.poll_descriptor(), -1);
}

TEST(StdioLine, EndOfInputFoundByReading) {
  Pipes pipes;
  FakeClock clock;
  StdioLine line(pipes.line_input(), pipes.line_output(), LineCodingOptions{}, clock);
  line.open(kOpenText);
  pipes.type("last words");
  pipes.end_input();
  // Bytes typed before the end must still be delivered; the loss counts only once they are used
  // up.
  EXPECT_EQ(drain(line), "last words");
  EXPECT_EQ(line.waiting(), 0);
  EXPECT_FALSE(carrier(line));
}

TEST(StdioLine, BrokenOutputIsCarrierLossWithoutSigpipe) {
  Pipes pipes;
  FakeClock clock;
  StdioLine line(pipes.line_input(), pipes.line_output(), LineCodingOptions{}, clock);
  line.open(kOpenText);
  pipes.stop_reading();
  // The later writes go to an output already known to be broken and must stay quiet too, with
  // neither a signal nor a failure.
  for (int i = 0; i < 3; ++i) line.write("anyone?\r\n");
  EXPECT_FALSE(carrier(line));
}

TEST(StdioLine, HangupSignalIsCarrierLoss) {
  Pipes pipes;
  FakeClock clock;
  // Declared before the line and captured by reference, so it outlives the callback that reads it.
  bool hung_up = false;
  StdioLine line(pipes.line_input(), pipes.line_output(), LineCodingOptions{}, clock,
                 [&] { return hung_up; });
  line.open(kOpenText);
  EXPECT_TRUE(carrier(line));
  hung_up = true;
  EXPECT_FALSE(carrier(line));
}

TEST(StdioLine, LeavesTheBoardsDescriptorsAsTheyWere) {
  Pipes pipes;
  FakeClock clock;
  int input_flags = ::fcntl(pipes.line_input(), F_GETFL);
  int output_flags = ::fcntl(pipes.line_output(), F_GETFL);
  {
    StdioLine line(pipes.line_input(), pipes.line_output(), LineCodingOptions{}, clock);
    line.open(kOpenText);
    line.write("x");
    pipes.type("y");
    EXPECT_EQ(drain(line), "y");
    // Blocking mode belongs to the open file description, which other processes of the board may
    // share, so changing it would reach beyond the door.
    EXPECT_EQ(::fcntl(pipes.line_output(), F_GETFL), output_flags) << "still blocking";
    line.close();
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(failure_of([&] { line.write("z"); }), morvane::platform::failure::kBadFileMode);
  }
  // After the line has been destroyed this also proves that it did not close the board's
  // descriptors: fcntl would return -1 on a closed one.
  EXPECT_EQ(::fcntl(pipes.line_input(), F_GETFL), input_flags);
  EXPECT_EQ(::fcntl(pipes.line_output(), F_GETFL), output_flags);
  EXPECT_EQ(pipes.sent(), "x");
}

// A clock that moves by `step` milliseconds each time it is read.
class SteppingClock : public morvane::platform::Clock {
 public:
  explicit SteppingClock(std::int64_t step) : step_(step) {}
  morvane::platform::LocalTime now() override { return {}; }
  // Moves before returning, so the first reading is already one step on and no two readings are
  // equal.
  std::int64_t monotonic_ms() override { return ms_ += step_; }

 private:
  std::int64_t step_;
  std::int64_t ms_ = 0;
};

TEST(StdioLine, CallerWhoDoesNotReadStallsTheWriteInsteadOfBlocking) {
  Pipes pipes;
  // Two readings lie a full stall limit apart, so the timeout comes at once and the test does not
  // really wait.
  SteppingClock clock(morvane::platform::kWriteStallMs);
  StdioLine line(pipes.line_input(), pipes.line_output(), LineCodingOptions{}, clock);
  line.open(kOpenText);
  Bytes text;
  // Well above the 65536 bytes a Linux pipe holds by default.
  for (int i = 0; text.size() < 200000; ++i) text += "row " + std::to_string(i) + "\r\n";
  Bytes received;
  int stalls = 0;
  for (;;) {
    // The same whole text is passed again after each stall. The line has to remember how far it
    // got; starting over would repeat bytes and fail the comparison at the end.
    int number = failure_of([&] { line.write(text); });
    // Emptying the pipe makes room for the next try; on the last round it collects the rest before
    // the loop ends.
    received += pipes.sent();
    if (number == 0) break;
    ASSERT_EQ(number, morvane::platform::failure::kPortTimeout);
    // An upper bound, so a write that makes no progress fails the test instead of looping for
    // ever.
    ASSERT_LT(++stalls, 10000);
  }
  EXPECT_GT(stalls, 0) << "a pipe holds less than the text";
  EXPECT_TRUE(received == text) << "every byte once and in order";
}

TEST(StdioLine, PseudoTerminalIsRawWhileOpenAndHangsUp) {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    GTEST_SKIP() << "no pseudo-terminal here";
  FakeClock clock;
  {
    StdioLine line(slave, slave, LineCodingOptions{}, clock);
    line.open(kOpenText);
    EXPECT_TRUE(line.loss_wakes_poll()) << "input and output are one terminal";
    termios settings;
    ASSERT_EQ(::tcgetattr(slave, &settings), 0);
    // ICANON would hold input back until a line end, ECHO would send it back, and ISIG would turn
    // Ctrl-C into a signal.
    EXPECT_FALSE(settings.c_lflag & (ICANON | ECHO | ISIG)) << "raw while open";

    line.write("door\r\n");
    char buffer[64];
    pollfd watch{master, POLLIN, 0};
    ASSERT_GT(::poll(&watch, 1, kEventWaitMs), 0);
    EXPECT_EQ(Bytes(buffer, static_cast<std::size_t>(::read(master, buffer, sizeof buffer))),
              "door\r\n");

    ASSERT_EQ(::write(master, "k\r", 2), 2);
    Bytes typed;
    // The two bytes may arrive separately, so reading goes on until both are there or a wait runs
    // out.
    while (typed.size() < 2) {
      pollfd in{line.poll_descriptor(), POLLIN, 0};
      if (::poll(&in, 1, kEventWaitMs) <= 0) break;
      typed += drain(line);
    }
    EXPECT_EQ(typed, "k\r") << "no line editing, no CR to LF";

    line.close();
    ASSERT_EQ(::tcgetattr(slave, &settings), 0);
    EXPECT_TRUE(settings.c_lflag & ICANON) << "set back at close";

    // A closed line can be opened again, and this second opening is the one that sees the terminal
    // hang up.
    line.open(kOpenText);
    ::close(master);
    EXPECT_FALSE(carrier(line));
    // Writing after the hang-up must return without throwing.
    line.write("gone\r\n");
  }
  ::close(slave);
}

}  // namespace
