// The Linux event wait: mirror refresh, then one poll().
#include "morvane/platform/event_wait_linux.h"

#include <errno.h>
#include <poll.h>

#include <algorithm>

#include "morvane/platform/process/signals_linux.h"

namespace morvane::platform {

namespace {

constexpr short kTrouble = POLLHUP | POLLERR | POLLNVAL;
// The keyboard, the line, the line's write side, the sysop's terminal taking
// the mirror's bytes, the signals' wake pipe, and the watch socket with its
// connections.
constexpr int kMostPolled = 5 + 1 + WatchServer::kMostConnections;

// The sooner of two Esc time-outs, -1 standing for none.
int sooner(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace

int event_wait_timeout_ms(const LocalTime& now, int escape_ms, std::int64_t deadline_ms,
                          bool to_next_minute) {
  std::int64_t timeout = 1000 - std::clamp(now.millisecond, 0, 999);
  if (to_next_minute) timeout += std::int64_t{1000} * (59 - std::clamp(now.second, 0, 59));
  if (escape_ms >= 0) timeout = std::min<std::int64_t>(timeout, escape_ms);
  if (deadline_ms >= 0) timeout = std::min(timeout, deadline_ms);
  return static_cast<int>(std::max<std::int64_t>(timeout, 0));
}

LinuxEventWait::LinuxEventWait(TerminalKeyboard& keyboard, Line& line, Clock& clock,
                               TerminalMirror* mirror, WatchServer* watch)
    : keyboard_(keyboard), line_(line), clock_(clock), mirror_(mirror), watch_(watch) {}

int LinuxEventWait::escape_limit_ms(const WaitRequest& request) {
  if (!request.local_keys || keyboard_.keys_buffered()) return -1;
  int escape_ms = keyboard_.ms_until_escape_timeout();
  if (watch_ != nullptr) escape_ms = sooner(escape_ms, watch_->ms_until_escape_timeout());
  return escape_ms;
}

void LinuxEventWait::wait(const WaitRequest& request) {
  if (mirror_ != nullptr) mirror_->refresh();
  if (watch_ != nullptr) watch_->refresh();
  // Take in what has already arrived, so that poll() sleeps until something
  // new comes: keys a loop leaves unread wait decoded in the keyboard and
  // must not wake it over and over; the caller's bytes wait in the line's
  // buffer (telnet negotiation is answered on the way), and a full buffer
  // leaves the line out of the poll until the door reads from it.
  // A failure found here waits for the door's next look at the line. A wait
  // for the caller on a line that holds nothing and whose last look took
  // everything there was needs no look of its own: what came since is on the
  // descriptor, and the poll below wakes for it at once. The keys are asked
  // for first when the line is read here: a key that came before the bytes
  // this look takes in goes before them.
  const bool line_look = !request.caller_input || line_.taken_in() || !line_.drained();
  if (line_look) keyboard_.look_afresh();
  // What this look takes in has come since the loop's own look at its turn:
  // the poll below would not see it (it is no longer on the descriptor), so
  // the wait must not sleep on it until the next second.
  const bool keys_came =
      request.local_keys && !keyboard_.keys_buffered() && keyboard_.key_waiting();
  if (line_look) line_.take_in();
  // Bytes that wait in the line (or a failure found on the way) are for a
  // loop that reads the caller to take now, whenever they came: a sleep would
  // hold their echo back until something else wakes the wait. A loop by
  // clock minutes also takes a key on each turn; other loops may leave the
  // keys they do not read, and sleep on, by seconds, as before (the keys are
  // left out of the poll below).
  if (request.caller_input && line_.taken_in()) return;
  if (request.clock_minutes && request.local_keys && keyboard_.keys_buffered()) return;

  pollfd descriptors[kMostPolled];
  int count = 0;
  int keyboard_slot = -1;
  int line_slot = -1;
  const int keyboard_fd =
      !request.local_keys || keyboard_.keys_buffered() ? -1 : keyboard_.poll_descriptor();
  if (keyboard_fd >= 0) {
    keyboard_slot = count;
    descriptors[count++] = pollfd{keyboard_fd, POLLIN, 0};
  }
  // Without a wish for input the line is watched for its hang-up alone
  // (POLLHUP and POLLERR are always reported; POLLRDHUP is a socket's
  // peer closing), so bytes the caller types do not wake the wait.
  const int line_fd = line_.poll_descriptor();
  if (line_fd != dead_line_descriptor_) dead_line_descriptor_ = -1;  // a new descriptor
  if (line_fd >= 0 && line_fd != dead_line_descriptor_) {
    line_slot = count;
    const short wanted = request.caller_input ? POLLIN | POLLRDHUP : POLLRDHUP;
    descriptors[count++] = pollfd{line_fd, wanted, 0};
  }
  if (request.line_writable) {
    const int write_fd = line_.write_poll_descriptor();
    if (write_fd >= 0) descriptors[count++] = pollfd{write_fd, POLLOUT, 0};
  }
  // The sysop's terminal has the rest of an update to take: it goes once it can.
  int mirror_slot = -1;
  if (mirror_ != nullptr && mirror_->write_descriptor() >= 0) {
    mirror_slot = count;
    descriptors[count++] = pollfd{mirror_->write_descriptor(), POLLOUT, 0};
  }
  // A hang-up signal that came after the last look at its flag wakes the
  // wait through the pipe its handler writes to.
  int signal_slot = -1;
  if (signal_wake_descriptor() >= 0) {
    signal_slot = count;
    descriptors[count++] = pollfd{signal_wake_descriptor(), POLLIN, 0};
  }
  const int watch_slot = count;
  if (watch_ != nullptr)
    count += watch_->poll_descriptors(descriptors + count, kMostPolled - count, request.local_keys);

  std::int64_t deadline = -1;
  if (request.deadline_ms != kNoDeadline)
    deadline = std::max<std::int64_t>(request.deadline_ms - clock_.monotonic_ms(), 0);
  const int escape_ms = escape_limit_ms(request);
  if (keys_came) deadline = 0;
  // By minutes only where a lost caller wakes this poll (an open line with
  // a live descriptor that reports its loss); elsewhere the loop's carrier
  // look must come each second.
  const bool by_minutes =
      request.clock_minutes && (!line_.is_open() || (line_slot >= 0 && line_.loss_wakes_poll()));
  const int timeout = event_wait_timeout_ms(clock_.now(), escape_ms, deadline, by_minutes);
  const int ready = poll(descriptors, static_cast<nfds_t>(count), timeout);
  // The keyboard's next look asks the terminal only when the poll found it
  // readable or did not watch it (or was cut short by a signal).
  keyboard_.watched(keyboard_slot >= 0 && ready >= 0,
                    ready > 0 && keyboard_slot >= 0 && descriptors[keyboard_slot].revents != 0);
  if (ready <= 0) return;  // time-out or EINTR

  if (signal_slot >= 0 && descriptors[signal_slot].revents != 0) drain_signal_wakes();

  if (watch_ != nullptr) watch_->handle(descriptors + watch_slot, count - watch_slot);
  if (mirror_slot >= 0 && descriptors[mirror_slot].revents != 0) mirror_->refresh();

  // A terminal that hung up: let the keyboard find out and go headless.
  if (keyboard_slot >= 0 && (descriptors[keyboard_slot].revents & kTrouble))
    keyboard_.key_waiting();
  if (line_slot >= 0 && (descriptors[line_slot].revents & (kTrouble | POLLRDHUP))) {
    dead_line_descriptor_ = line_fd;
    // The line finds out now (its read fails), so the carrier look that
    // follows the wait sees the caller gone.
    line_.take_in();
  }
}

}  // namespace morvane::platform
