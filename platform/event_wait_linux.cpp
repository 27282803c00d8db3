// The Linux event wait: mirror refresh, then one poll().
#include "platform/event_wait_linux.h"

#include <errno.h>
#include <poll.h>

#include <algorithm>

#include "platform/failure.h"

namespace platform {

namespace {

constexpr short kTrouble = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

int event_wait_timeout_ms(const LocalTime& now, int escape_ms) {
  int timeout = 1000 - std::clamp(now.millisecond, 0, 999);
  if (escape_ms >= 0) timeout = std::min(timeout, escape_ms);
  return timeout;
}

LinuxEventWait::LinuxEventWait(TerminalKeyboard& keyboard, Line& line, Clock& clock,
                               TerminalMirror* mirror)
    : keyboard_(keyboard), line_(line), clock_(clock), mirror_(mirror) {}

void LinuxEventWait::wait_for_event() {
  if (mirror_ != nullptr) mirror_->refresh();
  // Take in what has already arrived, so that poll() sleeps until something
  // new comes. A loop that leaves keys or caller's bytes unread (the farewell
  // dots, say) must not be woken by them over and over: decoded keys wait in
  // the keyboard, received bytes in the line's buffer, and a side that can
  // hold no more is left out of the poll until the door reads from it.
  if (!keyboard_.keys_buffered()) keyboard_.key_waiting();
  try {
    line_.waiting();
  } catch (const Failure&) {
    // The door's next look at the line raises it again, under its failure handler.
  }

  pollfd descriptors[2];
  int count = 0;
  int keyboard_slot = -1;
  int line_slot = -1;
  const int keyboard_fd = keyboard_.keys_buffered() ? -1 : keyboard_.poll_descriptor();
  if (keyboard_fd >= 0) {
    keyboard_slot = count;
    descriptors[count++] = pollfd{keyboard_fd, POLLIN, 0};
  }
  const int line_fd = line_.poll_descriptor();
  if (line_fd != dead_line_descriptor_) dead_line_descriptor_ = -1;  // a new descriptor
  if (line_fd >= 0 && line_fd != dead_line_descriptor_) {
    line_slot = count;
    descriptors[count++] = pollfd{line_fd, POLLIN | POLLRDHUP, 0};
  }

  const int timeout = event_wait_timeout_ms(clock_.now(), keyboard_.ms_until_escape_timeout());
  if (poll(descriptors, static_cast<nfds_t>(count), timeout) <= 0) return;  // time-out or EINTR

  // A terminal that hung up: let the keyboard find out and go headless.
  if (keyboard_slot >= 0 && (descriptors[keyboard_slot].revents & kTrouble)) keyboard_.key_waiting();
  if (line_slot >= 0 && (descriptors[line_slot].revents & (kTrouble | POLLRDHUP)))
    dead_line_descriptor_ = line_fd;
}

}  // namespace platform
