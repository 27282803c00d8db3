// A door session just after a whole start-up over the test board, for tests
// of the sysop's console: status rows drawn, the clock at 10:00:00, the
// sample caller (John Smith, local unless remote_caller() is asked for).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "morvane/toolkit/sysop_keys.h"
#include "tests/support/test_board.h"

namespace morvane::testing_support {

struct ConsoleRig : StartupRig {
  // A caller on COM1 at 2400 with a terminal that takes ANSI colour.
  void remote_caller() { board.remote_caller(); }
  // Writes the board and runs INITIALIZE, which must return.
  void start() {
    write_board();
    ASSERT_EQ(initialize(), -1) << screen();
    machine.line.clear_sent();
  }
  // A remote caller, started, the start-up's minute looked at: the door as
  // at its first wait for the caller.
  void start_remote() {
    remote_caller();
    start();
    s.MINUTETICK = 0;
  }
  // Hands one extended key to SYSOP_KEYS, as a loop that polled it does.
  void key(int scan_code) {
    s.KEY_S.assign(1, static_cast<char>(scan_code));
    toolkit::SYSOP_KEYS(s);
  }
  std::string row(int n) const {
    std::string text = machine.screen.row_text(n);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // The text of row `n` from column `column`, `length` characters long.
  std::string at(int n, int column, std::size_t length) const {
    return machine.screen.row_text(n).substr(static_cast<std::size_t>(column - 1), length);
  }
  std::uint8_t attr(int n, int column) const { return machine.screen.cell(n, column).attr; }
};

inline constexpr std::uint8_t kStatusColour = 0x70;  // black on white

}  // namespace morvane::testing_support
