// What every real caller's line on Linux shares: a descriptor to read from,
// one to write to, the byte coding between them and the door, and the
// receive buffer.
//
// Reading never waits: waiting() takes what the descriptor has ready, in one
// read while it fits (never more than kReceiveBufferSize decoded bytes kept,
// however the decoding of a read turns out; the rest stays with the system
// until the door reads on) and answers telnet negotiation as it goes.
// read_one() touches the descriptor only when every byte taken in is read,
// and buffered() tells how many are, so a reader that takes those first
// costs one read per buffer, not one per byte. Writing sends every byte: the coded bytes of a write
// join the line's unsent bytes and go out in order; whenever the descriptor is full the write waits
// in the stall wait the toolkit gave (or in poll() of its own). A write made from inside that wait
// joins behind the held-up bytes and sends them all. When the line takes no byte for kWriteStallMs
// (measured on the injected clock) the write raises failure 24; the held-up bytes stay, and the
// failure handler's repeat of the same text sends only what is left. The failure handler tries a
// failure 24 75 times, so a caller who takes nothing at all is reported, and
// the node freed, within about five minutes: 75 tries of 3 seconds, each
// after a pause that lasts to the next whole second of the toolkit's clock. Bytes that find the
// caller gone (peer closed, reset, hang-up) are dropped without a failure: the carrier is then seen
// lost, and the toolkit ends the call at its next carrier check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "morvane/platform/bytes.h"
#include "morvane/platform/clock.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/lines/line.h"
#include "morvane/platform/lines/line_coding.h"

namespace morvane::platform {

inline constexpr std::size_t kReceiveBufferSize = 4096;
inline constexpr std::int64_t kWriteStallMs = 3000;

class DescriptorLine : public Line {
 public:
  bool is_open() const override { return open_; }
  void write(BytesView bytes) override;
  int waiting() override;
  std::uint8_t read_one() override;
  int buffered() const override { return static_cast<int>(held()); }
  void set_utf8(bool utf8) override { coding_.set_utf8(utf8); }
  void take_in() override;
  bool drained() const override { return open_ && drained_; }
  bool taken_in() const override { return open_ && (held() > 0 || held_failure_); }
  // The read descriptor while the line is open, the caller still there and
  // the receive buffer has room for more.
  int poll_descriptor() const override;
  // The write descriptor while the line is open and the caller still there.
  int write_poll_descriptor() const override;

 protected:
  DescriptorLine(LineCodingOptions coding, Clock& clock) : coding_(coding), clock_(clock) {}

  enum class Transfer { kMoved, kWouldBlock, kGone };
  struct TransferResult {
    Transfer status;
    std::size_t count = 0;
  };
  // One read or write of the transport that never waits; kGone is the
  // caller's end closed, reset or hung up. Other errors raise failure 57.
  virtual TransferResult receive_raw(char* into, std::size_t room) = 0;
  virtual TransferResult send_raw(const char* from, std::size_t size) = 0;
  virtual int read_descriptor() const = 0;
  virtual int write_descriptor() const = 0;
  // Runs before each write: the serial line waits for its handshake lines.
  virtual void before_send() {}
  // Sleeps up to `ms` in the toolkit's stall wait (the screen kept live, the
  // sysop's keys served), when there is one and this is not a call from
  // inside it; false, without sleeping, otherwise.
  bool sleep_in_stall_wait(int ms);
  // Runs after each look at the receive side: the serial line checks overruns.
  virtual void after_receive() {}

  // The line opens: a fresh coding state, then the coding's opening bytes.
  void begin_session();
  // The line closes: unread bytes are dropped, the caller's state is kept.
  void end_session();

  void mark_hung_up() { hung_up_ = true; }
  void clear_hung_up() { hung_up_ = false; }
  bool hung_up() const { return hung_up_; }
  Clock& clock() { return clock_; }

 private:
  // Sends the unsent bytes until all are out or the caller is gone; false
  // when the line took nothing for kWriteStallMs.
  bool send_unsent();
  // Sends what the descriptor takes now, without waiting; true when nothing
  // is left unsent.
  bool send_what_goes();
  // Telnet offers and answers: they join the unsent bytes and go out as far
  // as the line takes them now; the rest goes with the next write.
  void send_quietly(BytesView wire);
  // Sleeps until the write descriptor takes bytes again or `ms` pass: in
  // the toolkit's stall wait when there is one (and this is not a write
  // made from inside it), else in poll().
  void wait_writable(int ms);
  void poll_writable(int ms);
  void pull();
  // How many more decoded bytes the receive buffer can take for certain.
  std::size_t receive_room() const;

  LineCoding coding_;
  Clock& clock_;
  bool open_ = false;
  bool hung_up_ = false;
  bool drained_ = false;  // the last read took everything there was
  // Received bytes, the first read_at_ of them already read.
  Bytes incoming_;
  std::size_t read_at_ = 0;
  std::size_t held() const { return incoming_.size() - read_at_; }
  // Coded bytes accepted and not yet out, oldest first.
  Bytes unsent_;
  // The text of the write that raised failure 24, whose rest is in unsent_.
  std::optional<Bytes> stalled_text_;
  bool in_stall_wait_ = false;
  // A failure take_in() found, for the next waiting() or read_one().
  std::optional<Failure> held_failure_;
  void raise_held_failure();
};

}  // namespace morvane::platform
