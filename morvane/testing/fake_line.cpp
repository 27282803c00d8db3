// The fake line of the tests.
#include "morvane/testing/fake_line.h"

#include "morvane/platform/cp437.h"
#include "morvane/platform/failure.h"

namespace morvane::testing {

void FakeLine::open(const Bytes& open_text) {
  if (open_failure_ != 0) {
    int number = open_failure_;
    // Cleared before the throw, so the failure happens once and a second open succeeds. A failed
    // open is not counted in opens_.
    open_failure_ = 0;
    throw platform::Failure(number, "fake open");
  }
  open_text_ = open_text;
  open_ = true;
  ++opens_;
}

void FakeLine::write(BytesView bytes) {
  if (!open_) throw platform::Failure(platform::failure::kBadFileMode, "line not open");
  if (failing_writes_ > 0) {
    --failing_writes_;
    throw platform::Failure(failure_number_, "fake write");
  }
  if (holding_) {  // written from inside the stall wait: after the held-up bytes
    held_.append(bytes);
    return;
  }
  if (held_waits_ > 0) {
    held_.assign(bytes);
    holding_ = true;
    // The stall wait may itself write to this line. holding_ sends those writes to held_, so they
    // neither wait again nor overtake the bytes held up.
    for (; held_waits_ > 0; --held_waits_)
      if (stall_wait_) stall_wait_(1000);
    holding_ = false;
    bytes = held_;
  }
  const Bytes wire = utf8_ ? platform::cp437_to_utf8(bytes) : Bytes(bytes);
  sent_.append(wire);
  writes_.emplace_back(wire);
  if (terminal_) type(terminal_(wire));
  if (drop_after_ >= 0) {
    // Counts the bytes as given, before any UTF-8 coding. The write that crosses the limit is
    // still sent whole: with a limit of 10 and two writes of 6, all 12 go out and then the carrier
    // drops.
    drop_after_ -= static_cast<long>(bytes.size());
    if (drop_after_ <= 0) {
      carrier_ = false;
      drop_after_ = -1;
    }
  }
}

void FakeLine::type(BytesView bytes) {
  const Bytes typed = utf8_ ? platform::Utf8ToCp437().feed(bytes) : Bytes(bytes);
  incoming_.insert(incoming_.end(), typed.begin(), typed.end());
}

std::uint8_t FakeLine::read_one() {
  // The queue must not be empty, so a reader checks waiting() first.
  std::uint8_t byte = incoming_.front();
  incoming_.pop_front();
  if (drop_after_reads_ > 0 && --drop_after_reads_ == 0) {
    carrier_ = false;
    drop_after_reads_ = -1;
  }
  return byte;
}

std::uint8_t FakeLine::modem_status() {
  // With a count of 3, two reads show no carrier and the third already shows it back.
  if (!carrier_ && carrier_return_reads_ > 0 && --carrier_return_reads_ == 0) carrier_ = true;
  return carrier_ ? platform::modem::kStatusCarrierDetect : 0;
}

}  // namespace morvane::testing
