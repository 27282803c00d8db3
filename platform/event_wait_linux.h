// The one wait of every waiting loop, on Linux.
//
// wait_for_event() first brings the terminal mirror up to date (the local
// screen is drawn here, so it shows everything written before the wait),
// then sleeps in poll() on the local keyboard's terminal and the caller's
// line until a byte arrives on either, the clock's second changes, or a
// pending lone Esc is due to be settled; a signal wakes it too. A keyboard
// or line with no descriptor (headless, fake or closed) is left out, and so
// is a descriptor that has reported a hang-up or an error, so that a dead
// line cannot turn the wait into a spin: the waiting loop learns of the
// loss at its next look at the carrier, within the second.
#pragma once

#include "platform/clock.h"
#include "platform/keyboard_linux.h"
#include "platform/line.h"
#include "platform/machine.h"
#include "platform/terminal_mirror.h"

namespace platform {

// Milliseconds from `now` to the start of the next clock second, cut to
// `escape_ms` when that is not -1.
int event_wait_timeout_ms(const LocalTime& now, int escape_ms);

class LinuxEventWait : public EventWait {
 public:
  LinuxEventWait(TerminalKeyboard& keyboard, Line& line, Clock& clock,
                 TerminalMirror* mirror = nullptr);
  void wait_for_event() override;

 private:
  TerminalKeyboard& keyboard_;
  Line& line_;
  Clock& clock_;
  TerminalMirror* mirror_;
  int dead_line_descriptor_ = -1;  // the line's descriptor that reported a hang-up
};

}  // namespace platform
