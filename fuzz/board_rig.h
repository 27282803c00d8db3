// The door's start-up over one board file made of fuzz bytes.
//
// A fresh test board (configuration file, PCBOARD.SYS, PCBOARD.DAT, USERS)
// is written into a temporary folder, one of its files is replaced by the
// fuzz bytes, and INITIALIZE runs on a fake machine over the real file
// layer. A start-up that returns is closed with DOOR_CLOSE, so the
// PCBOARD.SYS write-back reads the file a second time.
//
// What must hold whatever the bytes: the run ends by ending the program
// (exit code 0 or 16), never by an escaped exception or a crash; a refusal
// with exit code 16 shows its message, sends nothing and writes nothing;
// PCBOARD.DAT and USERS are never written; PCBOARD.SYS comes back as it was.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "morvane/toolkit/closing.h"
#include "tests/support/test_board.h"

namespace morvane::fuzzing {

// `arrange` may change the board before it is written; then `file` gets `bytes`.
inline void run_start_up(const std::string& file, const std::string& bytes,
                         const std::function<void(morvane::testing::Board&)>& arrange = {}) {
  testing_support::StartupRig rig;
  if (arrange) arrange(rig.board);
  rig.write_board();
  rig.machine.dir.write(file, bytes);
  const auto before = testing_support::folder_snapshot(rig.machine.dir);
  rig.files.clear_events();

  int code = rig.initialize();
  if (code == -1) {
    code = morvane::testing::exit_code_of([&] { toolkit::DOOR_CLOSE(rig.s); });
    if (code != 0) std::abort();
  }
  if (code != 0 && code != 16) std::abort();
  if (code == 16) {
    if (rig.machine.screen.row_text(1).find_first_not_of(' ') == std::string::npos) std::abort();
    if (!rig.machine.line.sent().empty() || rig.files.wrote_to()) std::abort();
  }

  const auto after = testing_support::folder_snapshot(rig.machine.dir);
  for (const char* name : {"PCBOARD.DAT", "USERS", "KRAVMSGS.CFG"}) {
    if (after.at(name) != before.at(name)) std::abort();
  }
  // Nothing changed the sysop's switches, so a write-back gives back every
  // byte, but for a chat-minutes field of two blanks, which becomes 0.
  const std::string& drop_before = before.at("PCBOARD.SYS");
  const std::string& drop_after = after.at("PCBOARD.SYS");
  if (drop_after != drop_before) {
    std::string written_back = drop_before;
    if (written_back.size() >= 128 && written_back.compare(78, 2, "  ") == 0)
      written_back.replace(78, 2, std::string(2, '\0'));
    if (drop_after != written_back) std::abort();
  }
}

}  // namespace morvane::fuzzing
