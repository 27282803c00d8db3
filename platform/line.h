// The caller's line: the serial port behind channel #3 and its modem registers.
//
// open() takes the port open text the toolkit builds ("COM1:2400 ,N,8,1,DS,CD")
// and raises failures 24, 57, 68 or 69 as the port does. The modem status and
// control registers are read and written as the UART's bytes: status bit 7 is
// carrier detect, control bit 0 drives DTR. They stay reachable after close(),
// since the toolkit raises DTR again right after releasing the port.
//
// Implementations: a serial device (termios), a connected socket (with or
// without telnet handling), standard input and output, and FakeLine for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/bytes.h"

namespace platform {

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
  // The event wait's look before it sleeps: takes in what has arrived, as
  // waiting() does, but raises nothing; a failure found on the way (lost
  // bytes, a device error) is kept and raised by the next waiting() or
  // read_one(), under the door's failure handler.
  virtual void take_in() {}
  // Releases the port without dropping DTR.
  virtual void close() = 0;
  virtual std::uint8_t modem_status() = 0;
  virtual std::uint8_t modem_control() = 0;
  virtual void set_modem_control(std::uint8_t value) = 0;
  // A descriptor to poll for received bytes, or -1.
  virtual int poll_descriptor() const { return -1; }
  // A descriptor to poll for the line taking bytes again, or -1.
  virtual int write_poll_descriptor() const { return -1; }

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

// A line for tests: records what was sent, feeds what the caller types,
// and drops carrier or fails writes on cue.
class FakeLine : public Line {
 public:
  void open(const Bytes& open_text) override;
  bool is_open() const override { return open_; }
  void write(BytesView bytes) override;
  int waiting() override { return static_cast<int>(incoming_.size()); }
  std::uint8_t read_one() override;
  void close() override {
    open_ = false;
    ++closes_;
  }
  std::uint8_t modem_status() override;
  std::uint8_t modem_control() override { return control_; }
  void set_modem_control(std::uint8_t value) override { control_ = value; }

  // What the test sees and steers.
  const Bytes& sent() const { return sent_; }
  void clear_sent() { sent_.clear(); }
  const std::string& open_text() const { return open_text_; }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  void type(BytesView bytes) { incoming_.insert(incoming_.end(), bytes.begin(), bytes.end()); }
  void set_carrier(bool present) { carrier_ = present; }
  // The carrier drops once this many more bytes have been written.
  void drop_carrier_after_bytes(long count) { drop_after_ = count; }
  // The next `count` writes fail with `number` before one is accepted.
  void fail_writes(int count, int number) {
    failing_writes_ = count;
    failure_number_ = number;
  }
  // The next open fails with `number`.
  void fail_open(int number) { open_failure_ = number; }
  // Status reads left before the carrier comes back by itself (0 = never).
  void carrier_returns_after_reads(int reads) { carrier_return_reads_ = reads; }
  // The next write waits in the stall wait this many times before the line
  // takes its bytes, as a caller who stops reading for a while.
  void hold_next_write(int stall_waits) { held_waits_ = stall_waits; }

 private:
  bool open_ = false;
  int opens_ = 0;
  int closes_ = 0;
  std::string open_text_;
  Bytes sent_;
  std::deque<std::uint8_t> incoming_;
  bool carrier_ = true;
  long drop_after_ = -1;
  int failing_writes_ = 0;
  int failure_number_ = 0;
  int open_failure_ = 0;
  int carrier_return_reads_ = 0;
  int held_waits_ = 0;
  bool holding_ = false;
  Bytes held_;
  std::uint8_t control_ = 0;
};

}  // namespace platform
