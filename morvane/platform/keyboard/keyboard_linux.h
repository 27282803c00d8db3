// The local keyboard on a Linux terminal.
//
// When standard input is a terminal that the run may take (not from the
// background: foreground_linux.h), it is put into raw input mode: no echo,
// no line editing, every byte at once, no flow control (Ctrl-S and Ctrl-Q
// are keys), CR not turned into LF. Ctrl-C still raises SIGINT, which ends
// the run with the terminal put back; Ctrl-Z and Ctrl-\ are plain keys
// (bytes 26 and 28), so the door can be neither suspended nor made to dump
// core from its keyboard. The mode the keyboard found is saved in the
// terminal restore record and put back at the end, on a signal too.
//
// Bytes are read only when the toolkit asks whether a key is waiting, and
// never by blocking: poll() with no time-out, then read() what is there. A
// look asks the terminal only when something may be there: when the last
// wait did not watch the terminal or found it readable, when the look is
// afresh (look_afresh()) and no wait has watched it since the last look, or
// when kAskEveryMs have passed since it was last asked. A look that the wait
// has just answered costs no system call, so output looks at the keys with
// every line, and the input engine on every turn, at the cost of a few
// instructions. The key decoder turns the bytes into DOS key bytes (see
// key_decoder.h). With no
// terminal on standard input the keyboard is headless and gives no keys; it
// goes headless too when the terminal goes away (end of input, an I/O error,
// or SIGHUP for the sysop's terminal), putting the terminal's mode back
// first where the terminal is still there.
#pragma once

#include <termios.h>

#include <cstdint>

#include "morvane/platform/clock.h"
#include "morvane/platform/keyboard/key_decoder.h"
#include "morvane/platform/keyboard/keyboard.h"

namespace morvane::platform {

class TerminalKeyboard : public Keyboard {
 public:
  // Reads keys from fd when it is a terminal the run may take (standard
  // input by default); headless otherwise, and for fd -1. The Esc time-out runs on `clock`.
  explicit TerminalKeyboard(Clock& clock, int fd = 0);
  ~TerminalKeyboard() override;
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  // The longest a look goes without asking the terminal (when no wait has
  // watched it meanwhile).
  static constexpr std::int64_t kAskEveryMs = 10;

  bool active() const { return active_; }
  bool key_waiting() override;
  void look_afresh() override;
  // The event wait's word after its poll(): whether the poll watched the
  // terminal, and whether it found it readable (or hung up).
  void watched(bool polled, bool readable);
  int read_byte() override;
  int peek_byte() override { return decoder_.peek_byte(); }
  // The terminal's descriptor while keys can come; -1 when headless.
  int poll_descriptor() const override { return active_ ? fd_ : -1; }

  // Keys decoded and not yet read, without looking at the terminal.
  bool keys_buffered() const { return decoder_.keys_buffered(); }
  // When the wait must look again to settle a lone Esc: milliseconds, 0 when
  // due now, -1 when no Esc is pending.
  int ms_until_escape_timeout();

  // Puts the terminal's own mode back (the destructor does it too), and
  // takes raw mode again (for instance after the sysop's shell).
  void restore();
  void resume();

 private:
  void take_input();
  void go_headless();
  // Whether this look must ask the terminal.
  bool must_ask();

  Clock& clock_;
  int fd_;
  bool active_ = false;
  bool raw_ = false;
  termios saved_{};
  KeyDecoder decoder_;
  bool quiet_ = false;  // the terminal had nothing as of the last wait or ask
  bool fresh_ = false;  // quiet_ is a wait's word no look has followed yet
  int looks_ = 0;       // looks that did not ask, counted to read the clock now and then
  std::int64_t asked_ms_ = 0;
};

}  // namespace morvane::platform
