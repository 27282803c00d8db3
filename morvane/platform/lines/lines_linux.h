// The caller's line on Linux: a serial device, a connected socket, or the
// program's standard input and output; make_linux_line() picks one from the
// settings.
//
// The settings (MORVANE_SOCKET, MORVANE_STDIO, MORVANE_COM1, MORVANE_COM2,
// MORVANE_TELNET, MORVANE_UTF8) are read by line_settings.h.
//
// Failures raised: 64 a malformed open text or a speed the device does not
// know; 68 the device or descriptor cannot be opened or is not what it should
// be; 24 a handshake line stayed down or the line took no byte for the
// time-out; 57 a read or write error; 69 the serial device lost received
// bytes (overrun); 55 open() on a line already open; 54 writing to a line
// that is not open.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "morvane/platform/clock.h"
#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/lines/descriptor_line_linux.h"
#include "morvane/platform/lines/line.h"
#include "morvane/platform/lines/line_settings.h"
#include "morvane/platform/lines/port_open_text.h"
#include "morvane/platform/process/process.h"

namespace morvane::platform {

// The modem calls of a serial device, and the pause between two looks at its
// handshake lines. Tests replace it to play a modem.
class SerialControl {
 public:
  virtual ~SerialControl() = default;
  // The TIOCM_* bits of the device's modem lines; nullopt when it has none
  // (a pseudo-terminal) or they cannot be read.
  virtual std::optional<int> read_lines(int fd) = 0;
  // Raises or lowers the TIOCM_* output lines in `bits` (DTR, RTS).
  virtual void raise_lines(int fd, int bits) = 0;
  virtual void lower_lines(int fd, int bits) = 0;
  // Bytes the device has lost to overruns since it was opened; nullopt when
  // it does not count them.
  virtual std::optional<long> overruns(int fd) = 0;
  // Sleeps between two looks at the handshake lines.
  virtual void pause_ms(int ms) = 0;
};

// The modem ioctls of the Linux serial drivers.
class SystemSerialControl : public SerialControl {
 public:
  std::optional<int> read_lines(int fd) override;
  void raise_lines(int fd, int bits) override;
  void lower_lines(int fd, int bits) override;
  std::optional<long> overruns(int fd) override;
  void pause_ms(int ms) override;
};

// The termios a serial line runs with, made from the device's own: raw bytes
// (a read returns as soon as one byte is in), no XON/XOFF, the open text's
// data bits, parity and stop bits, RTS/CTS flow control unless the text says
// CS, the receiver on, the modem lines left to the line's own checks (CLOCAL),
// DTR kept up at close (no HUPCL), and `speed` both ways.
void set_serial_format(termios& settings, const PortOpenRequest& request, speed_t speed);

struct SerialLineSettings {
  std::string com1_device = kDefaultCom1Device;
  std::string com2_device = kDefaultCom2Device;
  LineCodingOptions coding;  // telnet off unless asked for
};

// How long a handshake line (CTS, or DSR and CD when the open text asks for
// them) may stay down before a write or an open raises failure 24: as long as
// a write may take no byte, since a caller who stops reading holds CTS down.
inline constexpr std::int64_t kHandshakeTimeoutMs = kWriteStallMs;
inline constexpr int kHandshakePollMs = 100;
inline constexpr std::size_t kStdioWriteChunk = 256;

// A serial device driven through termios: raw bytes at the speed and format of
// the open text, CLOCAL so that opening never waits for carrier, and HUPCL
// cleared so that neither close() nor the end of the program drops DTR.
//
// The device is opened only by open(). From then on the line keeps a second
// descriptor on it (a duplicate) for the modem registers until the line is
// destroyed, so that the carrier can be read and DTR raised after close().
// Without "CS" a write (and open) first waits up to kHandshakeTimeoutMs for
// clear-to-send and RTS/CTS flow control is switched on; with "CS" the line
// neither waits for nor checks it. "DS" and "CD" do the same for
// data-set-ready and carrier detect; without them open and write wait for
// those lines as well. A write's wait looks at the lines every
// kHandshakePollMs and sleeps in between in the toolkit's stall wait, so the
// local screen stays live and the sysop's keys are served meanwhile (a write
// from inside that wait, and the open, which comes before the toolkit gives
// one, sleep in SerialControl::pause_ms()); the line then says it takes no
// bytes (write_poll_descriptor() is -1), since its device takes them into
// its buffer whatever the lines say.
//
// On a pseudo-terminal there are no modem lines (the device says so once, at
// open): every handshake line counts as present, the carrier as present until
// the other side closes (poll() reports a hang-up, a read gives end of input
// or EIO, a write EIO), and DTR is kept as a remembered bit only. A read or
// write that went through stands for the next look at the carrier, so a run
// of output costs no look of its own between its writes.
class SerialLine : public DescriptorLine {
 public:
  SerialLine(SerialLineSettings settings, Clock& clock);
  SerialLine(SerialLineSettings settings, Clock& clock, SerialControl& control);
  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  void open(const Bytes& open_text) override;
  void close() override;
  std::uint8_t modem_status() override;
  std::uint8_t modem_control() override;
  void set_modem_control(std::uint8_t value) override;
  // -1 while a write waits for the handshake lines.
  int write_poll_descriptor() const override {
    return awaiting_handshake_ ? -1 : DescriptorLine::write_poll_descriptor();
  }
  // A carrier watched through the modem lines drops without a hang-up
  // (CLOCAL): only a pseudo-terminal's far side closing wakes a poll().
  bool loss_wakes_poll() const override { return !modem_lines_; }

 protected:
  TransferResult receive_raw(char* into, std::size_t room) override;
  TransferResult send_raw(const char* from, std::size_t size) override;
  int read_descriptor() const override { return data_fd_.get(); }
  int write_descriptor() const override { return data_fd_.get(); }
  void before_send() override;
  void after_receive() override;

 private:
  // Waits for the TIOCM_* lines in required_lines_; raises 24 on time-out.
  void wait_for_handshake();
  void release_descriptors();
  // A transfer that found the far side there: a carrier look within
  // kTransferShowsCarrierMs of it needs no question of its own. It reads no
  // clock: the look after it counts it from the look before it, which is
  // never later than the transfer was.
  TransferResult seen(TransferResult result);
  static constexpr std::int64_t kTransferShowsCarrierMs = 20;

  SerialLineSettings settings_;
  std::unique_ptr<SystemSerialControl> own_control_;
  SerialControl& control_;
  UniqueDescriptor data_fd_;
  UniqueDescriptor control_fd_;
  int required_lines_ = 0;
  bool modem_lines_ = false;            // the device answered for its modem lines at open
  std::int64_t carrier_shown_ms_ = -1;  // when a transfer last showed the far side there
  std::int64_t looked_ms_ = -1;         // when the carrier was last looked at (or the line opened)
  bool transferred_ = false;            // a transfer showed it since that look
  bool awaiting_handshake_ = false;     // a write waits for the handshake lines
  std::optional<long> overruns_at_start_;
  std::uint8_t control_bits_ = 0;
  std::string name_;  // the device and its COM port, for failure details
};

// An already connected socket handed over by the board. The carrier is
// present while the peer is connected; a peer that closes or resets the
// connection is a lost carrier, never a SIGPIPE (sends use MSG_NOSIGNAL).
// open() checks the open text but has no device to open; close() ends the
// line's use of the socket but keeps the descriptor, so the call stays up and
// the carrier can still be read. The descriptor is never closed by the line:
// it belongs to the program and closes when the program ends. DTR is a
// remembered bit only.
class SocketLine : public DescriptorLine {
 public:
  SocketLine(int socket_fd, LineCodingOptions coding, Clock& clock);

  void open(const Bytes& open_text) override;
  void close() override { end_session(); }
  std::uint8_t modem_status() override;
  std::uint8_t modem_control() override { return control_bits_; }
  void set_modem_control(std::uint8_t value) override { control_bits_ = value; }

 protected:
  TransferResult receive_raw(char* into, std::size_t room) override;
  TransferResult send_raw(const char* from, std::size_t size) override;
  int read_descriptor() const override { return fd_; }
  int write_descriptor() const override { return fd_; }

 private:
  int fd_;
  std::uint8_t control_bits_ = 0;
};

// The caller on the program's standard input and output (a pseudo-terminal
// or pipes the board gives the door). End of input, a hang-up of the input
// (poll), a broken output and the hang-up signal are a lost carrier; a write
// to a broken output never dies by SIGPIPE (the signal is held back during the
// write and taken away unseen). When the input is a terminal it is put in
// raw mode while the line is open and set back at close(), and by the
// handlers of SIGTERM, SIGINT and SIGQUIT (the terminal restore record). Like the socket,
// the descriptors handed in are never closed by the line.
//
// Writes never block the program on a caller who does not read: a socket is
// sent to without waiting; a terminal or pipe is written through a second
// opening of it (/proc/self/fd) that does not block, so the shared descriptor
// of the board keeps its own mode; where that cannot be had, each write waits
// in poll() first and sends at most kStdioWriteChunk bytes.
class StdioLine : public DescriptorLine {
 public:
  // `hangup_signalled` says whether the hang-up signal has come; may be empty.
  StdioLine(int read_fd, int write_fd, LineCodingOptions coding, Clock& clock,
            std::function<bool()> hangup_signalled = {});
  ~StdioLine() override;
  StdioLine(const StdioLine&) = delete;
  StdioLine& operator=(const StdioLine&) = delete;

  void open(const Bytes& open_text) override;
  void close() override;
  std::uint8_t modem_status() override;
  std::uint8_t modem_control() override { return control_bits_; }
  void set_modem_control(std::uint8_t value) override { control_bits_ = value; }
  // The input's hang-up wakes a poll(); an output that is another file (a
  // pipe of its own) is found broken only by the carrier look.
  bool loss_wakes_poll() const override { return output_is_input_; }

 protected:
  TransferResult receive_raw(char* into, std::size_t room) override;
  TransferResult send_raw(const char* from, std::size_t size) override;
  int read_descriptor() const override { return read_fd_; }
  int write_descriptor() const override { return send_fd_ >= 0 ? send_fd_ : write_fd_; }

 private:
  void restore_terminal();
  void release_send_descriptor();

  int read_fd_;
  int write_fd_;
  int send_fd_ = -1;              // where writes go: write_fd_ or own_send_fd_
  UniqueDescriptor own_send_fd_;  // an opening of our own, when there is one
  bool send_is_socket_ = false;
  bool send_never_blocks_ = false;
  bool output_is_input_ = true;  // both descriptors reach one file (a terminal, a socket)
  std::function<bool()> hangup_signalled_;
  std::optional<termios> saved_terminal_;
  std::uint8_t control_bits_ = 0;
};

// The line the settings ask for: the socket when MORVANE_SOCKET is set, else
// standard input and output when MORVANE_STDIO=1, else the serial device
// (opened only when the toolkit opens the port; a local caller never does).
std::unique_ptr<Line> make_linux_line(Process& process, Clock& clock);

// Whether descriptor `fd` reaches the caller, whatever setting names the line:
// it is open on the same socket, pipe, terminal or device as the line the
// settings give (MORVANE_SOCKET's descriptor, standard input or output under
// MORVANE_STDIO=1, the COM devices otherwise). A board running the door under
// inetd gives the socket as standard input, output and error at once; text
// for the sysop must never go there.
bool is_callers_line(Process& process, int fd);

}  // namespace morvane::platform
