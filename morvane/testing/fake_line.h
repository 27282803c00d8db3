// The fake caller line: records what was sent, feeds what the caller types.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "morvane/platform/bytes.h"
#include "morvane/platform/lines/line.h"

namespace morvane::testing {

// A line for tests: records what was sent, feeds what the caller types,
// and drops carrier or fails writes on cue. Once the door finds the caller's
// terminal speaks UTF-8 (set_utf8), what it sends is recorded as UTF-8 and
// what the caller types afterwards is read as UTF-8, as a real line codes
// them.
class FakeLine : public platform::Line {
 public:
  void open(const Bytes& open_text) override;
  bool is_open() const override { return open_; }
  void write(BytesView bytes) override;
  int waiting() override { return static_cast<int>(incoming_.size()); }
  std::uint8_t read_one() override;
  // Typed bytes count as taken in together (as one read of a real line
  // brings them) only after receive_together(true); otherwise each comes on
  // its own, as a caller typing slowly gives them.
  int buffered() const override { return together_ ? static_cast<int>(incoming_.size()) : 0; }
  // Taken in together, the typed bytes were all the line had: once they are
  // read, a loop about to wait needs no further look.
  bool drained() const override { return together_ && incoming_.empty(); }
  void set_utf8(bool utf8) override { utf8_ = utf8; }
  void close() override {
    open_ = false;
    ++closes_;
  }
  std::uint8_t modem_status() override;
  std::uint8_t modem_control() override { return control_; }
  void set_modem_control(std::uint8_t value) override { control_ = value; }

  // What the test sees and steers.
  const Bytes& sent() const { return sent_; }
  // Each write the line took, in order (what sent() holds, write by write).
  const std::vector<Bytes>& writes() const { return writes_; }
  void clear_sent() {
    sent_.clear();
    writes_.clear();
  }
  void receive_together(bool together) { together_ = together; }
  const std::string& open_text() const { return open_text_; }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  // The caller types `bytes` (read as UTF-8 once the line codes UTF-8, each
  // call's bytes whole characters).
  void type(BytesView bytes);
  // Whether the door has found the caller's terminal speaks UTF-8.
  bool utf8() const { return utf8_; }
  // The caller's terminal, for a door that asks it something (where its
  // cursor is): each write's bytes, as the line carried them, go to
  // `terminal`, and what it gives back is typed at once, as the terminal's
  // answer. Empty: no terminal answers.
  using Terminal = std::function<Bytes(BytesView wire)>;
  void answer_with(Terminal terminal) { terminal_ = std::move(terminal); }
  void set_carrier(bool present) { carrier_ = present; }
  // The carrier drops once this many more bytes have been written.
  void drop_carrier_after_bytes(long count) { drop_after_ = count; }
  // The carrier drops once this many more bytes have been read.
  void drop_carrier_after_reads(long count) { drop_after_reads_ = count; }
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
  std::vector<Bytes> writes_;
  std::deque<std::uint8_t> incoming_;
  bool together_ = false;
  long drop_after_reads_ = -1;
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
  bool utf8_ = false;
  Terminal terminal_;
};

}  // namespace morvane::testing
