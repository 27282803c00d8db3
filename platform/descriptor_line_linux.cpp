// The shared reading and writing of the real caller's lines.
#include "platform/descriptor_line_linux.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/failure.h"

namespace platform {

namespace {

// The longest single sleep while a write waits, so a stall is noticed in time.
constexpr int kWritePollMs = 1000;

}  // namespace

// Everything kept from the previous session is cleared before the opening bytes go out, so a new
// caller gets neither old input nor the tail of an old write.
void DescriptorLine::begin_session() {
  coding_.reset();
  incoming_.clear();
  cut_short_.reset();
  open_ = true;
  Bytes opening = coding_.opening();
  if (!opening.empty()) send_quietly(opening);
}

void DescriptorLine::end_session() {
  open_ = false;
  incoming_.clear();
  cut_short_.reset();
}

int DescriptorLine::poll_descriptor() const {
  // With the buffer full this gives -1, because pull() would take nothing and a poll on the
  // descriptor would keep waking for the same unread bytes.
  return open_ && !hung_up_ && incoming_.size() < kReceiveBufferSize ? read_descriptor() : -1;
}

void DescriptorLine::write(BytesView bytes) {
  if (!open_) throw Failure(failure::kBadFileMode, "the caller's line is not open");
  // The kept count is an offset into the encoded bytes, not into the text. If a text encodes to
  // 104 bytes and stalls after 60, writing the same text again resumes at encoded byte 60; a
  // different text starts at 0.
  std::size_t start = cut_short_ && cut_short_->text == bytes ? cut_short_->sent : 0;
  before_send();  // may raise 24 before a byte goes out; a cut-short text stays kept
  cut_short_.reset();
  Bytes wire = coding_.to_caller(bytes);
  SendOutcome outcome = send_all(wire, start);
  if (outcome.stalled) {
    cut_short_ = CutShort{Bytes(bytes), outcome.sent};
    throw Failure(failure::kPortTimeout, "the caller's line takes no bytes");
  }
}

// A hang-up ends the loop with stalled false, so write() returns normally and the unsent rest is
// dropped. Only a stall is reported for a retry.
DescriptorLine::SendOutcome DescriptorLine::send_all(BytesView wire, std::size_t start) {
  std::size_t sent = start;
  std::int64_t last_progress = clock_.monotonic_ms();
  while (sent < wire.size() && !hung_up_) {
    TransferResult result = send_raw(wire.data() + sent, wire.size() - sent);
    if (result.status == Transfer::kMoved) {
      sent += result.count;
      // Each accepted piece restarts the stall time, so a slow line that keeps moving never times
      // out.
      last_progress = clock_.monotonic_ms();
      continue;
    }
    if (result.status == Transfer::kGone) {
      hung_up_ = true;  // nobody to send to; the carrier check ends the call
      break;
    }
    std::int64_t stalled = clock_.monotonic_ms() - last_progress;
    if (stalled >= kWriteStallMs) return {sent, true};
    // The remainder is above 0 here, so poll() never gets a negative, endless timeout. With 300 ms
    // left, it sleeps at most 300, not 1000.
    wait_writable(static_cast<int>(std::min<std::int64_t>(kWritePollMs, kWriteStallMs - stalled)));
  }
  return {sent, false};
}

void DescriptorLine::wait_writable(int ms) {
  pollfd watch{write_descriptor(), POLLOUT, 0};
  int ready = ::poll(&watch, 1, ms);
  if (ready < 0 && errno != EINTR) throw Failure(failure::kDeviceIo, "poll on the caller's line");
  // If POLLOUT is also set, the next send_raw() decides whether the line is gone.
  if (ready > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
      (watch.revents & POLLOUT) == 0)
    hung_up_ = true;
}

int DescriptorLine::waiting() {
  if (!open_) return 0;
  pull();
  return static_cast<int>(incoming_.size());
}

std::uint8_t DescriptorLine::read_one() {
  if (!open_) throw Failure(failure::kBadFileMode, "the caller's line is not open");
  // Bytes buffered before a hang-up can still be read, since pull() is needed only once the buffer
  // is empty.
  if (incoming_.empty()) pull();
  if (incoming_.empty()) throw Failure(failure::kInputPastEnd, "nothing received");
  std::uint8_t byte = incoming_.front();
  incoming_.pop_front();
  return byte;
}

void DescriptorLine::pull() {
  char raw[1024];
  while (!hung_up_ && incoming_.size() < kReceiveBufferSize) {
    // With 100 bytes of space left, at most 100 are requested; the rest is not taken from the
    // descriptor yet.
    std::size_t room = std::min(sizeof raw, kReceiveBufferSize - incoming_.size());
    TransferResult result = receive_raw(raw, room);
    if (result.status == Transfer::kWouldBlock) break;
    if (result.status == Transfer::kGone) {
      hung_up_ = true;
      break;
    }
    // Decoding only ever shortens the bytes, so the buffer stays in bounds.
    Bytes data = coding_.from_caller(BytesView(raw, result.count));
    incoming_.insert(incoming_.end(), data.begin(), data.end());
    Bytes answers = coding_.take_answers();
    if (!answers.empty()) send_quietly(answers);
  }
  after_receive();
}

}  // namespace platform
