// A pseudo-terminal for tests and benchmarks: the program under test gets the
// terminal side, the test plays the person at the keyboard and screen on the
// other side.
//
// capture() runs a piece of code while a reader thread takes everything it
// writes to the terminal side, so that output larger than the kernel's small
// terminal buffer never blocks the writer; the reader sleeps in poll(), and
// once the code has returned it takes what is left and stops. A test that
// cannot get a pseudo-terminal checks ok() and says skipped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace morvane::tools {

class PseudoTerminal {
 public:
  explicit PseudoTerminal(int rows = 25, int columns = 80);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return controller_ >= 0; }
  // The program's side (a terminal: isatty() is true) and the test's side.
  int terminal() const { return terminal_; }
  int controller() const { return controller_; }

  // Runs `body` and returns every byte written to the terminal side meanwhile.
  std::string capture(const std::function<void()>& body);
  // Types bytes as if at the keyboard of the terminal.
  void type(std::string_view bytes);
  // Changes the terminal's size, as a resized window does.
  void resize(int rows, int columns);
  // Closes the test's side: the terminal hangs up.
  void hang_up();
  // Closes the program's side in this process (after a fork, say).
  void close_terminal();

 private:
  int controller_ = -1;
  int terminal_ = -1;
};

}  // namespace morvane::tools
