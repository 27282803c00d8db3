// A door run as a board runs it with the sysop at the node's terminal: the
// sysop's terminal a pseudo-terminal the door has as its standard input and
// output and controlling terminal, the caller on a pseudo-terminal modem
// (COM1). Both screens are rendered by libvterm as the bytes come; what the
// door drew last on the sysop's terminal is kept even after it gives the
// terminal back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/door_run.h"

namespace morvane::testing_support {

// The bytes a terminal sends for the sysop's keys.
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF4 = "\x1bOS";
inline constexpr std::string_view kF5 = "\x1b[15~";
inline constexpr std::string_view kF7 = "\x1b[18~";
inline constexpr std::string_view kF8 = "\x1b[19~";
inline constexpr std::string_view kF9 = "\x1b[20~";
inline constexpr std::string_view kF10 = "\x1b[21~";
inline constexpr std::string_view kAltN = "\x1bn";

void make_raw(int fd);

struct ConsoleRun {
  // `program` run as "program KRAVMSGS.CFG" (the board's configuration file)
  // on `board`, written into `dir`.
  explicit ConsoleRun(std::string to_run) : program(std::move(to_run)) {}

  std::string program;
  tools::PseudoTerminal sysop{25, 80};
  tools::PseudoTerminal modem;
  morvane::testing::TempDir dir;
  TestBoard board;
  VtermScreen screen{25, 80};  // the sysop's terminal
  VtermScreen caller{25, 80, VtermScreen::Encoding::Cp437};
  Pipe errors;
  std::string local_screen;  // the door's screen as last drawn there
  // The terminal's own screen as it was each time the door took the
  // terminal over again (after the sysop's shell), one after the other.
  std::string own_screens;
  std::unique_ptr<ChildProcess> door;

  bool ok() const { return sysop.ok() && modem.ok(); }
  // Writes the board for a caller on COM1 and starts the door. Without
  // read_the_caller nobody reads the modem until read_caller().
  void start(std::vector<std::string> settings = {}, bool read_the_caller = true);
  void read_caller();
  bool sysop_sees(const std::string& text);
  bool caller_sees(const std::string& text);
  void press(std::string_view keys) { sysop.type(keys); }
  void caller_types(std::string_view bytes) { modem.type(bytes); }
  // Waits until the door has read every key typed so far (they no longer
  // wait on the terminal's side).
  bool keys_taken();
  // Waits for the door's end: exit code 0 and nothing on standard error.
  void finish();
  tools::DropFile drop_after() const;
};

}  // namespace morvane::testing_support
