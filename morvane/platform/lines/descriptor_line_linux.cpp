// The shared reading and writing of the real caller's lines.
#include "morvane/platform/lines/descriptor_line_linux.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "morvane/platform/failure.h"

namespace morvane::platform {

namespace {

// The longest single sleep while a write waits, so a stall is noticed in time.
constexpr int kWritePollMs = 1000;

}  // namespace

void DescriptorLine::begin_session() {
  coding_.reset();
  incoming_.clear();
  read_at_ = 0;
  unsent_.clear();
  stalled_text_.reset();
  drained_ = false;
  open_ = true;
  Bytes opening = coding_.opening();
  if (!opening.empty()) send_quietly(opening);
}

void DescriptorLine::end_session() {
  open_ = false;
  held_failure_.reset();
  incoming_.clear();
  read_at_ = 0;
  unsent_.clear();
  stalled_text_.reset();
}

int DescriptorLine::poll_descriptor() const {
  return open_ && !hung_up_ && receive_room() > 0 ? read_descriptor() : -1;
}

std::size_t DescriptorLine::receive_room() const {
  const std::size_t kept = held() + coding_.most_growth();
  return kept < kReceiveBufferSize ? kReceiveBufferSize - kept : 0;
}

int DescriptorLine::write_poll_descriptor() const {
  return open_ && !hung_up_ ? write_descriptor() : -1;
}

void DescriptorLine::write(BytesView bytes) {
  if (!open_) throw Failure(failure::kBadFileMode, "the caller's line is not open");
  before_send();  // may raise 24 before a byte of this text is taken
  // The repeat of a write that stalled: its bytes are among the unsent ones.
  if (stalled_text_ && *stalled_text_ == bytes)
    stalled_text_.reset();
  else if (coding_.passes_as_is())
    unsent_.append(bytes);
  else
    unsent_ += coding_.to_caller(bytes);
  if (!send_unsent()) {
    stalled_text_ = Bytes(bytes);
    throw Failure(failure::kPortTimeout, "the caller's line takes no bytes");
  }
}

void DescriptorLine::send_quietly(BytesView wire) {
  unsent_.append(wire);
  send_what_goes();
}

bool DescriptorLine::send_what_goes() {
  while (!unsent_.empty()) {
    if (hung_up_) {
      unsent_.clear();  // nobody to send to; the carrier check ends the call
      return true;
    }
    TransferResult result = send_raw(unsent_.data(), unsent_.size());
    if (result.status == Transfer::kMoved)
      unsent_.erase(0, result.count);
    else if (result.status == Transfer::kGone)
      hung_up_ = true;
    else
      return false;
  }
  return true;
}

bool DescriptorLine::send_unsent() {
  // A write that goes at once (nearly every one) reads no clock.
  if (send_what_goes()) return true;
  std::int64_t last_progress = clock_.monotonic_ms();
  for (;;) {
    std::size_t before = unsent_.size();
    if (send_what_goes()) return true;
    if (unsent_.size() != before) last_progress = clock_.monotonic_ms();
    std::int64_t stalled = clock_.monotonic_ms() - last_progress;
    if (stalled >= kWriteStallMs) return false;
    wait_writable(static_cast<int>(std::min<std::int64_t>(kWritePollMs, kWriteStallMs - stalled)));
  }
}

void DescriptorLine::wait_writable(int ms) {
  if (!sleep_in_stall_wait(ms)) poll_writable(ms);
}

bool DescriptorLine::sleep_in_stall_wait(int ms) {
  if (!stall_wait_ || in_stall_wait_) return false;
  struct Inside {
    bool& flag;
    explicit Inside(bool& f) : flag(f) { flag = true; }
    ~Inside() { flag = false; }
  } inside(in_stall_wait_);
  stall_wait_(ms);
  return true;
}

void DescriptorLine::poll_writable(int ms) {
  pollfd watch{write_descriptor(), POLLOUT, 0};
  int ready = ::poll(&watch, 1, ms);
  if (ready < 0 && errno != EINTR) throw Failure(failure::kDeviceIo, "poll on the caller's line");
  if (ready > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
      (watch.revents & POLLOUT) == 0)
    hung_up_ = true;
}

int DescriptorLine::waiting() {
  if (!open_) return 0;
  raise_held_failure();
  pull();
  return static_cast<int>(held());
}

void DescriptorLine::take_in() {
  if (!open_) return;
  try {
    pull();
  } catch (const Failure& failure) {
    if (!held_failure_) held_failure_ = failure;
  }
}

void DescriptorLine::raise_held_failure() {
  if (!held_failure_) return;
  const Failure failure = *held_failure_;
  held_failure_.reset();
  throw failure;
}

std::uint8_t DescriptorLine::read_one() {
  if (!open_) throw Failure(failure::kBadFileMode, "the caller's line is not open");
  raise_held_failure();
  if (held() == 0) pull();
  if (held() == 0) throw Failure(failure::kInputPastEnd, "nothing received");
  const auto byte = static_cast<std::uint8_t>(incoming_[read_at_++]);
  if (read_at_ == incoming_.size()) {
    incoming_.clear();
    read_at_ = 0;
  }
  return byte;
}

void DescriptorLine::pull() {
  char raw[kReceiveBufferSize];
  // The room is counted on what is stored: a read never takes more than the
  // decoded bytes can fill, a character held from an earlier read included.
  // A read that comes back short has taken everything there was; another
  // would only find nothing.
  drained_ = false;
  incoming_.erase(0, read_at_);  // what is read makes room
  read_at_ = 0;
  while (!hung_up_ && receive_room() > 0) {
    std::size_t room = std::min(sizeof raw, receive_room());
    TransferResult result = receive_raw(raw, room);
    if (result.status == Transfer::kWouldBlock) {
      drained_ = true;
      break;
    }
    if (result.status == Transfer::kGone) {
      hung_up_ = true;
      break;
    }
    if (coding_.passes_as_is()) {
      incoming_.append(raw, result.count);
    } else {
      incoming_ += coding_.from_caller(BytesView(raw, result.count));
      Bytes answers = coding_.take_answers();
      if (!answers.empty()) send_quietly(answers);
    }
    if (result.count < room) {
      drained_ = true;
      break;
    }
  }
  after_receive();
}

}  // namespace morvane::platform
