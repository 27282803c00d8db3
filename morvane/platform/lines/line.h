// The caller's line: the serial port behind channel #3 and its modem registers.
//
// open() takes the port open text the toolkit builds ("COM1:2400 ,N,8,1,DS,CD")
// and raises failures 24, 57, 68 or 69 as the port does. The modem status and
// control registers are read and written as the UART's bytes: status bit 7 is
// carrier detect, control bit 0 drives DTR. They stay reachable after close(),
// since the toolkit raises DTR again right after releasing the port.
//
// Implementations: a serial device (termios), a connected socket (with or
// without telnet handling), standard input and output, and for tests the
// testing kit's fake line.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

namespace modem {
inline constexpr std::uint8_t kStatusCarrierDetect = 0x80;  // DCD, status bit 7
inline constexpr std::uint8_t kControlDtr = 0x01;           // DTR, control bit 0
}  // namespace modem

class Line {
 public:
  virtual ~Line() = default;
  virtual void open(const Bytes& open_text) = 0;
  virtual bool is_open() const = 0;
  // Every byte goes out unchanged and in order.
  virtual void write(BytesView bytes) = 0;
  // Received bytes not yet read; 0 when none, without waiting.
  virtual int waiting() = 0;
  // Only called when waiting() is at least 1.
  virtual std::uint8_t read_one() = 0;
  // Received bytes already taken in from the device and not yet read: what
  // read_one() gives without touching the device, so with nothing on the
  // line that can have changed since they came. 0 when the line keeps no
  // such bytes of its own.
  virtual int buffered() const { return 0; }
  // The event wait's look before it sleeps: takes in what has arrived, as
  // waiting() does, but raises nothing; a failure found on the way (lost
  // bytes, a device error) is kept and raised by the next waiting() or
  // read_one(), under the door's failure handler.
  virtual void take_in() {}
  // Whether what take_in() (or waiting()) found waits for the door: bytes
  // received but not yet read, or a failure not yet raised. The event wait
  // then does not sleep for a loop that reads the caller.
  virtual bool taken_in() const { return false; }
  // Whether the line's last look at its device took everything there was
  // (the read came back short or empty): a byte that came since is still on
  // the device, where poll() on poll_descriptor() sees it. A loop about to
  // wait for the caller needs no further look first. False when the line
  // cannot tell.
  virtual bool drained() const { return false; }
  // Whether the caller's terminal speaks UTF-8, as found once the line is
  // open: from here on the door's code page 437 goes to the caller as UTF-8
  // and the caller's UTF-8 comes back as code page 437 (true), or the bytes
  // pass as they are (false).
  virtual void set_utf8(bool utf8) = 0;
  // Releases the port without dropping DTR.
  virtual void close() = 0;
  virtual std::uint8_t modem_status() = 0;
  virtual std::uint8_t modem_control() = 0;
  virtual void set_modem_control(std::uint8_t value) = 0;
  // A descriptor to poll for received bytes, or -1.
  virtual int poll_descriptor() const { return -1; }
  // A descriptor to poll for the line taking bytes again, or -1.
  virtual int write_poll_descriptor() const { return -1; }
  // Whether a lost carrier wakes a poll() on poll_descriptor() (a hang-up,
  // an error or the end of input shows there). When it does not, the event
  // wait wakes each second so that the waiting loop's carrier look finds
  // the loss in time.
  virtual bool loss_wakes_poll() const { return true; }

  // How a write that the caller holds up (by not reading) waits between two
  // tries: stall_wait(ms) sleeps at most ms milliseconds, or until the line
  // takes bytes again. The toolkit gives one that keeps the local screen
  // live and the sysop's keys served meanwhile; without one the line sleeps
  // on its own. A write made from inside the stall wait (a sysop key that
  // sends something) goes out after the held-up bytes, in order.
  using StallWait = std::function<void(int ms)>;
  virtual void set_stall_wait(StallWait stall_wait) { stall_wait_ = std::move(stall_wait); }

 protected:
  StallWait stall_wait_;
};

}  // namespace morvane::platform
