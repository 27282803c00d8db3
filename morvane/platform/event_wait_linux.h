// The one wait of every waiting loop, on Linux.
//
// wait() first brings the terminal mirror up to date (the local screen is
// drawn here, so it shows everything written before the wait), then sleeps
// in poll() on the local keyboard's terminal and the caller's line until a
// key arrives, the clock's second changes, a pending lone Esc is due to be
// settled or the request's deadline comes; a signal wakes it too, a hang-up
// signal without a race (its handler writes to a pipe polled here,
// signals_linux.h). A request by clock minutes sleeps to the clock's next
// minute in place of its second, unless the caller's loss could not wake
// the poll (a serial port's carrier, an output that is a pipe of its own, a
// line with no live descriptor): then its loop's carrier look still comes
// each second. The caller's line wakes it for received bytes only when the
// request asks for them: a loop that does not read the caller (the
// farewell, a pause) sleeps through whatever the caller types (taking it in
// at its next wake), yet still wakes at once when the line hangs up. A
// request for a writable line (a write held up by a caller who does not
// read) also wakes it when the line takes bytes again. A sysop's terminal
// that has not taken all of the mirror's last update wakes it when it takes
// bytes again, and gets the rest then.
//
// A keyboard or line with no descriptor (headless, fake or closed) is left
// out, and so is a line descriptor that has reported a hang-up or an error,
// so that a dead line cannot turn the wait into a spin: the waiting loop
// learns of the loss at its next look at the carrier, within the second.
//
// On a watched node (watch_server_linux.h) the wait also brings every
// watcher's screen up to date, polls the watch socket and the watchers'
// connections along with the rest, and settles the typist's lone Esc on
// time, as the local keyboard's.
#pragma once

#include "morvane/platform/clock.h"
#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/platform/event_wait.h"
#include "morvane/platform/keyboard/keyboard_linux.h"
#include "morvane/platform/lines/line.h"
#include "morvane/platform/watch/watch_server_linux.h"

namespace morvane::platform {

// Milliseconds from `now` to the start of the next clock second (the next
// clock minute when `to_next_minute`), cut to `escape_ms` when that is not
// -1, and to `deadline_ms` (from now) when that is not -1; never below 0.
int event_wait_timeout_ms(const LocalTime& now, int escape_ms, std::int64_t deadline_ms = -1,
                          bool to_next_minute = false);

class LinuxEventWait : public EventWait {
 public:
  LinuxEventWait(TerminalKeyboard& keyboard, Line& line, Clock& clock,
                 TerminalMirror* mirror = nullptr, WatchServer* watch = nullptr);
  void wait(const WaitRequest& request) override;

  // How long a wait for `request` may sleep before a pending lone Esc (of
  // the keyboard or of the watcher at the keys) is due, -1 for no limit. A
  // pending Esc is settled by the wait's look at the keys, which only a wait
  // for keys takes; any other wait leaves it for the loop's next look (a
  // limit of its own would come due at once and spin the wait).
  int escape_limit_ms(const WaitRequest& request);

 private:
  TerminalKeyboard& keyboard_;
  Line& line_;
  Clock& clock_;
  TerminalMirror* mirror_;
  WatchServer* watch_;
  int dead_line_descriptor_ = -1;  // the line's descriptor that reported a hang-up
};

}  // namespace morvane::platform
