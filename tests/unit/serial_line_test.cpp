// The serial line, with a pseudo-terminal playing the modem: the test holds
// the master side (the caller) and the line opens the slave side as COM1.
// Handshake lines, DTR and overruns, which a pseudo-terminal does not have,
// are played by a fake SerialControl on the same device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "morvane/platform/event_wait_linux.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/keyboard/keyboard.h"
#include "morvane/platform/lines/lines_linux.h"
#include "morvane/platform/lines/port_open_text.h"
#include "morvane/testing/fake_clock.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/session.h"
#include "morvane/toolkit/wait.h"
#include "tests/support/line_probe.h"

namespace {

using morvane::testing_support::failure_of;

using morvane::Bytes;
using morvane::platform::Failure;
using morvane::platform::PortOpenRequest;
using morvane::platform::SerialLine;
using morvane::platform::SerialLineSettings;
using morvane::testing::FakeClock;

constexpr int kEventWaitMs = 5000;  // an upper bound for bytes in flight, not a pause

// -- open text ----------------------------------------------------------------

PortOpenRequest request(int port, long speed, char parity, int data, int stop, bool ds, bool cd,
                        bool cs) {
  PortOpenRequest r;
  r.port = port;
  r.speed = speed;
  r.parity = parity;
  r.data_bits = data;
  r.stop_bits = stop;
  r.ignore_data_set_ready = ds;
  r.ignore_carrier_detect = cd;
  r.ignore_clear_to_send = cs;
  return r;
}

struct GoodText {
  const char* text;
  PortOpenRequest expected;
};

TEST(PortOpenText, TextsThatOpen) {
  const GoodText cases[] = {
      {"COM1:2400 ,N,8,1,DS,CD,CS", request(1, 2400, 'N', 8, 1, true, true, true)},
      {"COM2:19200,E,7,1,DS,CD", request(2, 19200, 'E', 7, 1, true, true, false)},
      {"COM1:  300,N,8,1,DS,CD", request(1, 300, 'N', 8, 1, true, true, false)},
      {"com1: 9600 ,o,8,2,cs,ds", request(1, 9600, 'O', 8, 2, true, false, true)},
      {"COM1:38400", request(1, 38400, 'N', 8, 1, false, false, false)},
      {"COM2:1200,N,8,1", request(2, 1200, 'N', 8, 1, false, false, false)},
      {"COM1:2400,N,8,1,CS,CS", request(1, 2400, 'N', 8, 1, false, false, true)},
      {"COM1:2400 , N , 8 , 1 , CD", request(1, 2400, 'N', 8, 1, false, true, false)},
      {"COM3:2400,N,8,1", request(3, 2400, 'N', 8, 1, false, false, false)},
  };
  for (const GoodText& c : cases) {
    try {
      EXPECT_EQ(morvane::platform::parse_port_open_text(c.text), c.expected) << c.text;
    } catch (const Failure& failure) {
      ADD_FAILURE() << c.text << " raised " << failure.what();
    }
  }
}

TEST(PortOpenText, MalformedTextsAreBadNames) {
  const char* cases[] = {
      "",
      "COM1",
      "LPT1:2400,N,8,1",
      "COM:2400",
      "COM12:2400",
      "COM0:2400",
      "COM1:",
      "COM1: ,N,8,1",
      "COM1:24x0,N,8,1",
      "COM1:0,N,8,1",
      "COM1:12345678",
      "COM1:2400,X,8,1",
      "COM1:2400,N,9,1",
      "COM1:2400,N,8,3",
      "COM1:2400,N,8",
      "COM1:2400,DS,CD",
      "COM1:2400,N,8,1,XX",
      "COM1:2400,N,8,1,",
      "COM1:2400,N,8,1,DS CD",
  };
  for (const char* text : cases) {
    try {
      morvane::platform::parse_port_open_text(text);
      ADD_FAILURE() << '"' << text << "\" was taken";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), morvane::platform::failure::kBadFileName) << text;
    }
  }
}

// -- the pseudo-terminal modem ------------------------------------------------

struct Modem {
  int master = -1;
  std::string device;

  Modem() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    device = name;
    ::close(slave);
  }
  ~Modem() { hang_up(); }
  bool ready() const { return master >= 0; }
  void hang_up() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  void send(const Bytes& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the line sent, until `count` bytes have come.
  Bytes receive(std::size_t count) const {
    Bytes got;
    while (got.size() < count) {
      pollfd watch{master, POLLIN, 0};
      if (::poll(&watch, 1, kEventWaitMs) <= 0) break;
      char buffer[4096];
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  // What is there now, without waiting for more.
  Bytes receive_now() const {
    Bytes got;
    for (;;) {
      pollfd watch{master, POLLIN, 0};
      if (::poll(&watch, 1, 0) <= 0) return got;
      char buffer[4096];
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }
};

// The line on a pseudo-terminal playing the modem, with a clock that moves
// only when told to.
class SerialLineOnAModem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!modem.ready()) GTEST_SKIP() << "no pseudo-terminal to play the modem";
  }
  Modem modem;
  FakeClock clock;
};

SerialLineSettings on(const Modem& modem) {
  SerialLineSettings settings;
  settings.com1_device = modem.device;
  settings.com2_device = "/nonexistent/ttyS1";
  return settings;
}

// Reads from the line until `count` bytes are in, waiting for them in poll().
Bytes read_from(morvane::platform::Line& line, std::size_t count) {
  Bytes got;
  while (got.size() < count) {
    while (line.waiting() > 0 && got.size() < count)
      got.push_back(static_cast<char>(line.read_one()));
    if (got.size() >= count || line.poll_descriptor() < 0) break;
    pollfd watch{line.poll_descriptor(), POLLIN, 0};
    if (::poll(&watch, 1, kEventWaitMs) <= 0) break;
  }
  return got;
}

constexpr const char* kOpenText = "COM1:2400 ,N,8,1,DS,CD,CS";

TEST_F(SerialLineOnAModem, OpenFailures) {
  SerialLineSettings settings = on(modem);
  SerialLine line(settings, clock);
  EXPECT_EQ(failure_of([&] { line.open("COM3:2400 ,N,8,1,DS,CD,CS"); }), 68) << "no COM3 device";
  EXPECT_EQ(failure_of([&] { line.open("COM2:2400 ,N,8,1,DS,CD,CS"); }), 68) << "COM2 missing";
  EXPECT_EQ(failure_of([&] { line.open("COM1:12345,N,8,1,DS,CD,CS"); }), 64) << "unknown speed";
  EXPECT_EQ(failure_of([&] { line.open("COM1,2400"); }), 64);
  EXPECT_FALSE(line.is_open());
  EXPECT_EQ(line.poll_descriptor(), -1);

  settings.com1_device = "/dev/null";
  SerialLine not_a_port(settings, clock);
  EXPECT_EQ(failure_of([&] { not_a_port.open(kOpenText); }), 68) << "not a terminal";
}

TEST(SerialLine, NothingHappensBeforeOpen) {
  FakeClock clock;
  SerialLine line(SerialLineSettings{"/nonexistent/a", "/nonexistent/b", {}}, clock);
  EXPECT_FALSE(line.is_open());
  EXPECT_EQ(line.poll_descriptor(), -1);
  EXPECT_EQ(line.waiting(), 0);
  EXPECT_EQ(line.modem_status(), 0);
  EXPECT_EQ(failure_of([&] { line.write("x"); }), morvane::platform::failure::kBadFileMode);
}

TEST_F(SerialLineOnAModem, BytesArriveInOrderBothWays) {
  SerialLine line(on(modem), clock);
  line.open(kOpenText);
  ASSERT_TRUE(line.is_open());
  ASSERT_GE(line.poll_descriptor(), 0);

  Bytes every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  line.write("Hello\r\n");
  line.write(every_byte);
  EXPECT_EQ(modem.receive(7 + 256), "Hello\r\n" + every_byte);

  modem.send(every_byte);
  modem.send("\r\nbye");
  EXPECT_EQ(read_from(line, 256 + 5), every_byte + "\r\nbye");
  EXPECT_EQ(line.waiting(), 0);
}

// The settings the line asks of the device, for every data format: no
// device needed.
TEST(SerialFormat, FollowsTheOpenText) {
  struct Case {
    const char* text;
    tcflag_t size;
    bool parity, odd, two_stop_bits, rts_cts;
    speed_t speed;
  };
  const Case cases[] = {
      {"COM1:19200,E,7,2,DS,CD,CS", CS7, true, false, true, false, B19200},
      {"COM1:2400 ,N,8,1,DS,CD", CS8, false, false, false, true, B2400},
      {"COM2:9600,O,8,1,CS", CS8, true, true, false, false, B9600},
      {"COM1:38400", CS8, false, false, false, true, B38400},
      {"COM1:300,E,7,1,DS,CD", CS7, true, false, false, true, B300},
  };
  for (const Case& c : cases) {
    // A device left cooked, echoing, with XON/XOFF, HUPCL and another format.
    termios settings{};
    settings.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | INPCK;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    settings.c_cflag = CS6 | PARENB | PARODD | CSTOPB | HUPCL | CRTSCTS;
    const PortOpenRequest request = morvane::platform::parse_port_open_text(c.text);
    morvane::platform::set_serial_format(settings, request, c.speed);
    EXPECT_EQ(settings.c_cflag & CSIZE, c.size) << c.text;
    EXPECT_EQ((settings.c_cflag & PARENB) != 0, c.parity) << c.text;
    EXPECT_EQ((settings.c_cflag & PARODD) != 0, c.odd) << c.text;
    EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, c.two_stop_bits) << c.text;
    EXPECT_EQ((settings.c_cflag & CRTSCTS) != 0, c.rts_cts) << c.text;
    EXPECT_TRUE(settings.c_cflag & CREAD) << c.text;
    EXPECT_TRUE(settings.c_cflag & CLOCAL) << c.text;
    EXPECT_FALSE(settings.c_cflag & HUPCL) << c.text << ": closing must not drop DTR";
    EXPECT_FALSE(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) << c.text;
    EXPECT_FALSE(settings.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP | INPCK)) << c.text;
    EXPECT_FALSE(settings.c_oflag & OPOST) << c.text;
    EXPECT_EQ(settings.c_cc[VMIN], 1) << c.text;
    EXPECT_EQ(settings.c_cc[VTIME], 0) << c.text;
    EXPECT_EQ(::cfgetispeed(&settings), c.speed) << c.text;
    EXPECT_EQ(::cfgetospeed(&settings), c.speed) << c.text;
  }
}

// What a pseudo-terminal keeps of those settings (it has no data format of
// its own: it stays at 8 bits without parity whatever is asked).
TEST_F(SerialLineOnAModem, SetsRawModeSpeedAndStopBits) {
  SerialLine line(on(modem), clock);
  line.open("COM1:19200,E,7,2,DS,CD,CS");
  termios settings;
  ASSERT_EQ(::tcgetattr(modem.master, &settings), 0);
  EXPECT_TRUE(settings.c_cflag & CSTOPB);
  EXPECT_TRUE(settings.c_cflag & CLOCAL);
  EXPECT_FALSE(settings.c_cflag & HUPCL) << "closing must not drop DTR";
  EXPECT_FALSE(settings.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(settings.c_iflag & (ICRNL | IXON | ISTRIP));
  EXPECT_FALSE(settings.c_oflag & OPOST);
  EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B19200));
}

TEST_F(SerialLineOnAModem, CountWaitingIsZeroWithoutWaiting) {
  SerialLine line(on(modem), clock);
  line.open(kOpenText);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(line.waiting(), 0);
  EXPECT_EQ(clock.monotonic_ms(), 0);
}

TEST_F(SerialLineOnAModem, CarrierGoesWhenTheFarSideCloses) {
  SerialLine line(on(modem), clock);
  line.open(kOpenText);
  EXPECT_TRUE(line.modem_status() & morvane::platform::modem::kStatusCarrierDetect);
  EXPECT_TRUE(line.loss_wakes_poll()) << "the far side closing hangs the device up";
  modem.hang_up();
  EXPECT_FALSE(line.modem_status() & morvane::platform::modem::kStatusCarrierDetect);
  EXPECT_EQ(line.waiting(), 0);
  EXPECT_EQ(line.poll_descriptor(), -1) << "nothing left to wait for";
  line.write("into the void\r\n");  // dropped without a failure
  line.close();
  EXPECT_FALSE(line.modem_status() & morvane::platform::modem::kStatusCarrierDetect);
}

// Without modem lines a write that went through stands for a look at the
// carrier a moment after it (the clock here does not move); the caller's
// hang-up then shows at the write after it, whose bytes are dropped without a
// failure, and the look after that. Once the moment has passed, a look asks
// the device again.
TEST_F(SerialLineOnAModem, WithoutModemLinesAWriteStandsForACarrierLookAMomentAfter) {
  SerialLine line(on(modem), clock);
  line.open(kOpenText);
  line.write("first");
  EXPECT_EQ(modem.receive(5), "first");
  modem.hang_up();
  EXPECT_TRUE(line.modem_status() & morvane::platform::modem::kStatusCarrierDetect)
      << "the write's word";
  line.write("second");  // finds the caller gone
  EXPECT_FALSE(line.modem_status() & morvane::platform::modem::kStatusCarrierDetect);
  EXPECT_EQ(line.poll_descriptor(), -1);

  Modem modem_after;
  ASSERT_TRUE(modem_after.ready());
  SerialLine next(on(modem_after), clock);
  next.open(kOpenText);
  next.write("first");
  EXPECT_EQ(modem_after.receive(5), "first");
  modem_after.hang_up();
  clock.advance_ms(1000);
  EXPECT_FALSE(next.modem_status() & morvane::platform::modem::kStatusCarrierDetect)
      << "asked again";
}

TEST_F(SerialLineOnAModem, ModemRegistersStayUsableAfterClose) {
  SerialLine line(on(modem), clock);
  line.open(kOpenText);
  line.close();
  EXPECT_FALSE(line.is_open());
  EXPECT_EQ(line.poll_descriptor(), -1);
  EXPECT_TRUE(line.modem_status() & morvane::platform::modem::kStatusCarrierDetect)
      << "the caller is still there after the port is released";
  line.set_modem_control(line.modem_control() | morvane::platform::modem::kControlDtr);
  EXPECT_TRUE(line.modem_control() & morvane::platform::modem::kControlDtr);
  modem.hang_up();
  EXPECT_FALSE(line.modem_status() & morvane::platform::modem::kStatusCarrierDetect);
}

TEST_F(SerialLineOnAModem, ReopensAfterClose) {
  SerialLine line(on(modem), clock);
  line.open(kOpenText);
  EXPECT_EQ(failure_of([&] { line.open(kOpenText); }),
            morvane::platform::failure::kFileAlreadyOpen);
  line.close();
  line.open(kOpenText);
  line.write("again");
  EXPECT_EQ(modem.receive(5), "again");
}

// A device without modem lines or overrun counts, as a pseudo-terminal is:
// nothing to read, and raising or lowering DTR and RTS on it is harmless.
// (DTR and the handshake lines are shown with the modem stand-in below.)
TEST(SystemSerialControl, ADeviceWithoutModemLines) {
  Modem modem;
  if (!modem.ready()) GTEST_SKIP() << "no pseudo-terminal to play the modem";
  morvane::platform::SystemSerialControl control;
  int fd = ::open(modem.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(control.read_lines(fd), std::nullopt);
  EXPECT_EQ(control.overruns(fd), std::nullopt);
  control.raise_lines(fd, TIOCM_DTR | TIOCM_RTS);
  control.lower_lines(fd, TIOCM_DTR | TIOCM_RTS);
  ASSERT_EQ(::write(fd, "ok", 2), 2);
  EXPECT_EQ(modem.receive(2), "ok");
  ::close(fd);
}

// -- handshake lines, DTR and overruns from a modem stand-in -------------------

// Plays the modem lines of a real port on top of the pseudo-terminal; its
// pause moves the fake clock instead of sleeping.
class ModemStandIn : public morvane::platform::SerialControl {
 public:
  explicit ModemStandIn(FakeClock& clock) : clock_(clock) {}

  int lines = TIOCM_CAR | TIOCM_DSR | TIOCM_CTS | TIOCM_DTR | TIOCM_RTS;
  long overrun_count = 0;
  int pauses = 0;
  int raise_cts_after_ms = -1;              // CTS comes up once this much time has passed
  std::vector<std::pair<int, int>> raised;  // (descriptor, bits)
  std::vector<std::pair<int, int>> lowered;

  std::optional<int> read_lines(int fd) override {
    if (fcntl(fd, F_GETFD) < 0) return std::nullopt;  // the line read a closed descriptor
    if (raise_cts_after_ms >= 0 && clock_.monotonic_ms() >= raise_cts_after_ms) lines |= TIOCM_CTS;
    return lines;
  }
  void raise_lines(int fd, int bits) override {
    raised.emplace_back(fd, bits);
    lines |= bits;
  }
  void lower_lines(int fd, int bits) override {
    lowered.emplace_back(fd, bits);
    lines &= ~bits;
  }
  std::optional<long> overruns(int) override { return overrun_count; }
  void pause_ms(int ms) override {
    ++pauses;
    clock_.advance_ms(ms);
  }

 private:
  FakeClock& clock_;
};

TEST_F(SerialLineOnAModem, ClearToSendTimesOutAtOpen) {
  ModemStandIn stand_in(clock);
  stand_in.lines &= ~TIOCM_CTS;
  SerialLine line(on(modem), clock, stand_in);
  EXPECT_EQ(failure_of([&] { line.open("COM1:2400 ,N,8,1,DS,CD"); }),
            morvane::platform::failure::kPortTimeout);
  EXPECT_EQ(clock.monotonic_ms(), morvane::platform::kHandshakeTimeoutMs);
  EXPECT_EQ(stand_in.pauses,
            morvane::platform::kHandshakeTimeoutMs / morvane::platform::kHandshakePollMs);
  EXPECT_FALSE(line.is_open());
  EXPECT_EQ(line.poll_descriptor(), -1);

  // The failure handler repeats the open; this time CTS comes up after 3 s.
  stand_in.raise_cts_after_ms = static_cast<int>(clock.monotonic_ms()) + 3000;
  line.open("COM1:2400 ,N,8,1,DS,CD");
  EXPECT_TRUE(line.is_open());
  EXPECT_EQ(clock.monotonic_ms(), morvane::platform::kHandshakeTimeoutMs + 3000);
}

TEST_F(SerialLineOnAModem, WithCsClearToSendIsNotWaitedFor) {
  ModemStandIn stand_in(clock);
  stand_in.lines &= ~TIOCM_CTS;
  SerialLine line(on(modem), clock, stand_in);
  line.open(kOpenText);
  line.write("go");
  EXPECT_EQ(modem.receive(2), "go");
  EXPECT_EQ(stand_in.pauses, 0);
  EXPECT_EQ(clock.monotonic_ms(), 0);
}

TEST_F(SerialLineOnAModem, WithoutDsAndCdThoseLinesAreWaitedFor) {
  ModemStandIn stand_in(clock);
  stand_in.lines &= ~TIOCM_DSR;
  SerialLine line(on(modem), clock, stand_in);
  EXPECT_EQ(failure_of([&] { line.open("COM1:2400,N,8,1,CD,CS"); }), 24) << "DSR down";
  stand_in.lines = TIOCM_DSR | TIOCM_CTS;
  EXPECT_EQ(failure_of([&] { line.open("COM1:2400,N,8,1,DS,CS"); }), 24) << "carrier down";
  line.open("COM1:2400,N,8,1,DS,CD,CS");
  EXPECT_TRUE(line.is_open());
}

TEST_F(SerialLineOnAModem, WriteWaitsForClearToSendAndSendsNothingOnTimeOut) {
  ModemStandIn stand_in(clock);
  SerialLine line(on(modem), clock, stand_in);
  line.open("COM1:2400 ,N,8,1,DS,CD");
  stand_in.lines &= ~TIOCM_CTS;
  EXPECT_EQ(failure_of([&] { line.write("first line\r\n"); }),
            morvane::platform::failure::kPortTimeout);
  EXPECT_EQ(modem.receive_now(), "");
  stand_in.raise_cts_after_ms = static_cast<int>(clock.monotonic_ms()) + 500;
  line.write("first line\r\n");  // the repeat
  EXPECT_EQ(modem.receive(12), "first line\r\n");
}

// A write's wait for clear-to-send slept by itself (up to 3 s a try): the
// local screen stood still and no sysop key was served. It sleeps in the
// toolkit's stall wait now, a look at the lines apart: F9 pressed during it
// acts at once, the line says meanwhile that it takes no bytes (its device
// would take them whatever CTS says, and the wait would spin), and the
// deadline holds to the millisecond.
TEST_F(SerialLineOnAModem, TheHandshakeWaitGoesThroughTheWaitStepAndServesTheSysopsKeys) {
  morvane::testing::FakeMachine machine;
  ModemStandIn stand_in(machine.clock);
  SerialLine line(on(modem), machine.clock, stand_in);
  morvane::platform::Machine pc{machine.screen, machine.console, machine.keyboard, line,
                                machine.clock,  machine.process, *machine.files,   machine.wait,
                                machine.shell,  machine.speaker, machine.watch};
  morvane::toolkit::Session s(pc);
  s.SCREENON = 1;
  s.DISPLAY_S = "-1";
  line.open("COM1:2400 ,N,8,1,DS,CD");
  morvane::toolkit::serve_sysop_while_line_stalls(s);

  stand_in.lines &= ~TIOCM_CTS;
  stand_in.raise_cts_after_ms = 2000;
  bool took_no_bytes = false;
  machine.wait.at(1.0, [&] {
    took_no_bytes = line.write_poll_descriptor() == -1;
    machine.keyboard.press_extended(morvane::platform::scan::kF9);
  });
  machine.wait.at(1.25, [&] { EXPECT_EQ(s.SCREENON, 0) << "F9 acted during the wait"; });
  line.write("after the wait\r\n");
  EXPECT_EQ(modem.receive(16), "after the wait\r\n");
  EXPECT_EQ(machine.clock.monotonic_ms(), 2000) << "sent as soon as CTS came up";
  EXPECT_TRUE(took_no_bytes);
  EXPECT_EQ(stand_in.pauses, 0) << "no sleep of its own";
  EXPECT_GE(machine.wait.waits(), 2000 / morvane::platform::kHandshakePollMs);
  EXPECT_EQ(line.write_poll_descriptor(), line.poll_descriptor()) << "takes bytes again";

  // CTS stays down: failure 24 after exactly the time-out, nothing sent.
  stand_in.raise_cts_after_ms = -1;
  stand_in.lines &= ~TIOCM_CTS;
  const std::int64_t start = machine.clock.monotonic_ms();
  EXPECT_EQ(failure_of([&] { line.write("never\r\n"); }), morvane::platform::failure::kPortTimeout);
  EXPECT_EQ(machine.clock.monotonic_ms() - start, morvane::platform::kHandshakeTimeoutMs);
  EXPECT_EQ(modem.receive_now(), "");
}

TEST_F(SerialLineOnAModem, StatusRegisterFromTheModemLines) {
  ModemStandIn stand_in(clock);
  SerialLine line(on(modem), clock, stand_in);
  line.open(kOpenText);
  stand_in.lines = TIOCM_CAR | TIOCM_DSR;
  EXPECT_EQ(line.modem_status(), 0x80 | 0x20);
  stand_in.lines = TIOCM_RNG | TIOCM_CTS;
  EXPECT_EQ(line.modem_status(), 0x40 | 0x10);
  EXPECT_FALSE(line.modem_status() & morvane::platform::modem::kStatusCarrierDetect);
  EXPECT_FALSE(line.loss_wakes_poll()) << "a carrier drop shows in the modem lines alone";
}

TEST_F(SerialLineOnAModem, DtrIsRaisedOnTheKeptDescriptorAfterClose) {
  ModemStandIn stand_in(clock);
  SerialLine line(on(modem), clock, stand_in);
  line.open(kOpenText);
  line.close();

  // What the exit does: read the control register, set DTR, write it back.
  stand_in.lines &= ~TIOCM_DTR;
  std::uint8_t control = line.modem_control();
  EXPECT_FALSE(control & morvane::platform::modem::kControlDtr);
  line.set_modem_control(control | morvane::platform::modem::kControlDtr);
  ASSERT_EQ(stand_in.raised.size(), 1u);
  EXPECT_EQ(stand_in.raised[0].second, TIOCM_DTR);
  EXPECT_GE(fcntl(stand_in.raised[0].first, F_GETFD), 0) << "a descriptor still open";
  EXPECT_TRUE(stand_in.lowered.empty());
  EXPECT_TRUE(line.modem_control() & morvane::platform::modem::kControlDtr);
  EXPECT_TRUE(line.modem_status() & morvane::platform::modem::kStatusCarrierDetect);

  // The device keeps HUPCL off, so even the last close leaves DTR up.
  termios settings;
  ASSERT_EQ(::tcgetattr(modem.master, &settings), 0);
  EXPECT_FALSE(settings.c_cflag & HUPCL);
}

TEST_F(SerialLineOnAModem, LostBytesAreABufferOverflow) {
  ModemStandIn stand_in(clock);
  SerialLine line(on(modem), clock, stand_in);
  line.open(kOpenText);
  EXPECT_EQ(line.waiting(), 0);
  stand_in.overrun_count = 3;
  EXPECT_EQ(failure_of([&] { line.waiting(); }), morvane::platform::failure::kBufferOverflow);
  EXPECT_EQ(line.waiting(), 0) << "each loss is raised once";

  // A loss the event wait finds (while the door pauses, say goodbye or waits
  // for a held-up write) is raised at the door's next look at the line.
  morvane::platform::LocalTime almost_a_second;
  almost_a_second.millisecond = 999;  // the wait ends at once
  clock.set(almost_a_second);
  morvane::platform::TerminalKeyboard headless(clock, -1);
  morvane::platform::LinuxEventWait wait(headless, line, clock);
  stand_in.overrun_count = 5;
  wait.wait({});
  EXPECT_EQ(failure_of([&] { line.waiting(); }), morvane::platform::failure::kBufferOverflow);
  EXPECT_EQ(line.waiting(), 0);
}

}  // namespace
