// The serial device behind COM1 and COM2: termios set-up, the handshake
// lines, and the modem registers read and driven through the modem ioctls.
//
// The modem status byte is built as the UART shows it: bit 7 carrier detect,
// bit 6 ring, bit 5 data-set-ready, bit 4 clear-to-send. The modem control
// byte has DTR in bit 0 and RTS in bit 1; only DTR is driven, RTS belongs to
// the flow control of the driver.
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "morvane/platform/failure.h"
#include "morvane/platform/lines/lines_linux.h"
#include "morvane/platform/lines/port_open_text.h"

namespace morvane::platform {

namespace {

constexpr std::uint8_t kStatusRing = 0x40;
constexpr std::uint8_t kStatusDataSetReady = 0x20;
constexpr std::uint8_t kStatusClearToSend = 0x10;
constexpr std::uint8_t kControlRts = 0x02;

std::optional<speed_t> termios_speed(long speed) {
  struct Rate {
    long bits_per_second;
    speed_t constant;
  };
  static constexpr Rate kRates[] = {
      {50, B50},           {75, B75},           {110, B110},         {134, B134},
      {150, B150},         {200, B200},         {300, B300},         {600, B600},
      {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
      {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
      {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
      {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000},
  };
  for (const Rate& rate : kRates)
    if (rate.bits_per_second == speed) return rate.constant;
  return std::nullopt;
}

[[noreturn]] void unavailable(const std::string& device, const char* what, int error_number) {
  throw Failure(
      failure::kDeviceUnavailable,
      device + ": " + what + (error_number ? std::string(": ") + std::strerror(error_number) : ""));
}

// So that closing the device leaves DTR up and the call to the board. Best
// effort: a device that refuses drops DTR as it closes, which only ends a
// call that the door is done with; there is nothing better to do.
void clear_hangup_on_close(int fd) {
  termios settings;
  if (::tcgetattr(fd, &settings) != 0 || (settings.c_cflag & HUPCL) == 0) return;
  settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  (void)::tcsetattr(fd, TCSANOW, &settings);
}

}  // namespace

void set_serial_format(termios& settings, const PortOpenRequest& request, speed_t speed) {
  ::cfmakeraw(&settings);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | HUPCL | CRTSCTS);
  settings.c_cflag |= CREAD | CLOCAL | (request.data_bits == 7 ? CS7 : CS8);
  if (request.parity != 'N') settings.c_cflag |= PARENB;
  if (request.parity == 'O') settings.c_cflag |= PARODD;
  if (request.stop_bits == 2) settings.c_cflag |= CSTOPB;
  if (!request.ignore_clear_to_send) settings.c_cflag |= CRTSCTS;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  ::cfsetispeed(&settings, speed);
  ::cfsetospeed(&settings, speed);
}

std::optional<int> SystemSerialControl::read_lines(int fd) {
  int bits = 0;
  if (::ioctl(fd, TIOCMGET, &bits) != 0) return std::nullopt;
  return bits;
}

// Raising and lowering are best effort: a device that cannot do it now has
// nothing better to offer, and the carrier check tells the rest.
void SystemSerialControl::raise_lines(int fd, int bits) {
  if (bits != 0) ::ioctl(fd, TIOCMBIS, &bits);
}

void SystemSerialControl::lower_lines(int fd, int bits) {
  if (bits != 0) ::ioctl(fd, TIOCMBIC, &bits);
}

std::optional<long> SystemSerialControl::overruns(int fd) {
  serial_icounter_struct counts{};
  if (::ioctl(fd, TIOCGICOUNT, &counts) != 0) return std::nullopt;
  return static_cast<long>(counts.overrun) + counts.buf_overrun;
}

// A signal may cut the pause short; the handshake wait looks at the clock.
void SystemSerialControl::pause_ms(int ms) {
  (void)::poll(nullptr, 0, ms);
}

SerialLine::SerialLine(SerialLineSettings settings, Clock& clock)
    : DescriptorLine(settings.coding, clock),
      settings_(std::move(settings)),
      own_control_(std::make_unique<SystemSerialControl>()),
      control_(*own_control_) {}

SerialLine::SerialLine(SerialLineSettings settings, Clock& clock, SerialControl& control)
    : DescriptorLine(settings.coding, clock), settings_(std::move(settings)), control_(control) {}

SerialLine::~SerialLine() {
  close();
  release_descriptors();
}

void SerialLine::release_descriptors() {
  data_fd_.reset();
  control_fd_.reset();
}

void SerialLine::open(const Bytes& open_text) {
  if (is_open()) throw Failure(failure::kFileAlreadyOpen, "the port is already open");
  PortOpenRequest request = parse_port_open_text(open_text);
  std::optional<speed_t> speed = termios_speed(request.speed);
  if (!speed)
    throw Failure(failure::kBadFileName, "no serial speed " + std::to_string(request.speed));
  if (request.port != 1 && request.port != 2)
    throw Failure(failure::kDeviceUnavailable, "no device for COM" + std::to_string(request.port));
  const std::string& device = request.port == 1 ? settings_.com1_device : settings_.com2_device;
  if (device.empty()) unavailable("COM" + std::to_string(request.port), "no device set", 0);

  release_descriptors();  // a control descriptor left from an earlier call
  UniqueDescriptor data;
  do {
    data.reset(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  } while (!data.valid() && errno == EINTR);
  if (!data.valid()) unavailable(device, "cannot open", errno);

  // Each failure below closes the device as it unwinds, after errno is read.
  termios settings;
  if (!::isatty(data.get()) || ::tcgetattr(data.get(), &settings) != 0)
    unavailable(device, "not a serial device", errno);
  set_serial_format(settings, request, *speed);
  if (::tcsetattr(data.get(), TCSANOW, &settings) != 0)
    unavailable(device, "cannot set speed and format", errno);
  UniqueDescriptor control(::fcntl(data.get(), F_DUPFD_CLOEXEC, 0));
  if (!control.valid()) unavailable(device, "no second descriptor", errno);
  data_fd_ = std::move(data);
  control_fd_ = std::move(control);
  name_ = device + " (COM" + std::to_string(request.port) + ")";
  clear_hung_up();
  // Asked once: a device without modem lines (a pseudo-terminal) would
  // refuse the same question before every byte of the call.
  modem_lines_ = control_.read_lines(control_fd_.get()).has_value();
  carrier_shown_ms_ = -1;
  looked_ms_ = clock().monotonic_ms();  // a transfer from now on comes after this
  transferred_ = false;
  required_lines_ = (request.ignore_data_set_ready ? 0 : TIOCM_DSR) |
                    (request.ignore_carrier_detect ? 0 : TIOCM_CAR) |
                    (request.ignore_clear_to_send ? 0 : TIOCM_CTS);
  control_bits_ = modem::kControlDtr | kControlRts;  // opening raises both
  overruns_at_start_ = control_.overruns(data_fd_.get());
  try {
    wait_for_handshake();
  } catch (const Failure&) {
    release_descriptors();
    throw;
  }
  begin_session();
}

void SerialLine::close() {
  if (!is_open()) return;
  clear_hangup_on_close(data_fd_.get());
  data_fd_.reset();
  end_session();
}

void SerialLine::wait_for_handshake() {
  if (required_lines_ == 0 || !modem_lines_) return;  // no lines: nothing to wait for
  std::int64_t start = clock().monotonic_ms();
  for (;;) {
    std::optional<int> lines = control_.read_lines(control_fd_.get());
    // A device without modem lines has nothing to wait for.
    if (!lines || (*lines & required_lines_) == required_lines_) return;
    std::int64_t waited = clock().monotonic_ms() - start;
    if (waited >= kHandshakeTimeoutMs) {
      std::string down;
      for (auto [bit, line_name] :
           {std::pair{TIOCM_CTS, "CTS"}, std::pair{TIOCM_DSR, "DSR"}, std::pair{TIOCM_CAR, "CD"}})
        if ((required_lines_ & bit) != 0 && (*lines & bit) == 0)
          down += (down.empty() ? "" : ", ") + std::string(line_name);
      throw Failure(failure::kPortTimeout, name_ + ": " + down + " stayed down for " +
                                               std::to_string(kHandshakeTimeoutMs / 1000) + " s");
    }
    const int pause =
        static_cast<int>(std::min<std::int64_t>(kHandshakePollMs, kHandshakeTimeoutMs - waited));
    if (!awaiting_handshake_ || !sleep_in_stall_wait(pause)) control_.pause_ms(pause);
  }
}

void SerialLine::before_send() {
  // Set while this write waits; a write from inside its wait (a sysop's key)
  // leaves it as it found it.
  struct Awaiting {
    bool& flag;
    bool before;
    explicit Awaiting(bool& f) : flag(f), before(f) { flag = true; }
    ~Awaiting() { flag = before; }
  } awaiting(awaiting_handshake_);
  wait_for_handshake();
}

void SerialLine::after_receive() {
  if (!overruns_at_start_ || !data_fd_.valid()) return;
  std::optional<long> now = control_.overruns(data_fd_.get());
  if (!now || *now <= *overruns_at_start_) return;
  overruns_at_start_ = now;  // each loss is raised once
  throw Failure(failure::kBufferOverflow, name_ + ": received bytes lost (overrun)");
}

DescriptorLine::TransferResult SerialLine::receive_raw(char* into, std::size_t room) {
  for (;;) {
    ssize_t count = ::read(data_fd_.get(), into, room);
    if (count > 0) return seen({Transfer::kMoved, static_cast<std::size_t>(count)});
    if (count == 0) return {Transfer::kGone};  // a hung-up terminal reads as end of input
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return seen({Transfer::kWouldBlock});
    if (errno == EIO) return {Transfer::kGone};  // the far side of a pseudo-terminal closed
    throw Failure(failure::kDeviceIo, name_ + ": reading: " + std::strerror(errno));
  }
}

DescriptorLine::TransferResult SerialLine::send_raw(const char* from, std::size_t size) {
  for (;;) {
    ssize_t count = ::write(data_fd_.get(), from, size);
    if (count > 0) return seen({Transfer::kMoved, static_cast<std::size_t>(count)});
    if (count == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return seen({Transfer::kWouldBlock});
    if (errno == EINTR) continue;
    if (errno == EIO) return {Transfer::kGone};
    throw Failure(failure::kDeviceIo, name_ + ": writing: " + std::strerror(errno));
  }
}

DescriptorLine::TransferResult SerialLine::seen(TransferResult result) {
  transferred_ = true;
  return result;
}

std::uint8_t SerialLine::modem_status() {
  if (!control_fd_.valid() || hung_up()) return 0;
  if (std::optional<int> lines =
          modem_lines_ ? control_.read_lines(control_fd_.get()) : std::nullopt) {
    return static_cast<std::uint8_t>(((*lines & TIOCM_CAR) ? modem::kStatusCarrierDetect : 0) |
                                     ((*lines & TIOCM_RNG) ? kStatusRing : 0) |
                                     ((*lines & TIOCM_DSR) ? kStatusDataSetReady : 0) |
                                     ((*lines & TIOCM_CTS) ? kStatusClearToSend : 0));
  }
  // No modem lines: the carrier is the far side still being there. A read or
  // write of the device a moment ago has shown that it is (a far side gone
  // makes them fail, which marks the hang-up), so the looks of one turn (after
  // its wait, at the byte read, before its echo) ask nothing; otherwise one
  // look without waiting.
  constexpr std::uint8_t kPresent =
      modem::kStatusCarrierDetect | kStatusDataSetReady | kStatusClearToSend;
  const std::int64_t now = clock().monotonic_ms();
  if (transferred_) carrier_shown_ms_ = looked_ms_;
  transferred_ = false;
  looked_ms_ = now;
  if (carrier_shown_ms_ >= 0 && now - carrier_shown_ms_ <= kTransferShowsCarrierMs) return kPresent;
  pollfd watch{control_fd_.get(), POLLIN, 0};
  if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    mark_hung_up();
    return 0;
  }
  return kPresent;
}

std::uint8_t SerialLine::modem_control() {
  if (control_fd_.valid() && modem_lines_) {
    if (std::optional<int> lines = control_.read_lines(control_fd_.get())) {
      control_bits_ =
          static_cast<std::uint8_t>((control_bits_ & ~(modem::kControlDtr | kControlRts)) |
                                    ((*lines & TIOCM_DTR) ? modem::kControlDtr : 0) |
                                    ((*lines & TIOCM_RTS) ? kControlRts : 0));
    }
  }
  return control_bits_;
}

void SerialLine::set_modem_control(std::uint8_t value) {
  control_bits_ = value;
  if (!control_fd_.valid() || !modem_lines_ || !control_.read_lines(control_fd_.get()))
    return;  // remembered only
  if (value & modem::kControlDtr)
    control_.raise_lines(control_fd_.get(), TIOCM_DTR);
  else
    control_.lower_lines(control_fd_.get(), TIOCM_DTR);
}

}  // namespace morvane::platform
