// The door's start-up over one board file made of fuzz bytes.
//
// The test board (configuration file, PCBOARD.SYS, PCBOARD.DAT, USERS) is
// put into a file system in memory (fuzz/memory_files.h, the real readers
// on memfd copies), one of its files replaced by the fuzz bytes, and
// INITIALIZE runs on the fake devices over it. A start-up that returns is
// closed with DOOR_CLOSE, so the PCBOARD.SYS write-back reads the file a
// second time.
//
// What must hold whatever the bytes: the run ends by ending the program
// (exit code 0 or 16), never by an escaped exception or a crash; a refusal
// with exit code 16 shows its message, sends nothing and writes nothing;
// PCBOARD.DAT and USERS are never written; PCBOARD.SYS comes back as it was.
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "fuzz/memory_files.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/startup.h"
#include "tests/support/test_board.h"

namespace morvane::fuzzing {

using BoardFiles = std::map<std::string, std::string>;

// The test board's files, by name; `arrange` may change the board first. A
// fuzzer makes them once and starts each run from a copy.
inline BoardFiles board_files(const std::function<void(morvane::testing::Board&)>& arrange = {}) {
  testing_support::TestBoard board;
  if (arrange) arrange(board);
  BoardFiles files;
  for (auto& [name, contents] : board.files("")) files[name] = std::move(contents);
  return files;
}

// The start-up over `board`, its file `file` replaced by `bytes`.
inline void run_start_up(const BoardFiles& board, const std::string& file,
                         const std::string& bytes) {
  MemoryFileSystem files;
  files.files = board;
  files.files[file] = bytes;
  const auto before = files.files;
  morvane::testing::FakeDevices machine(files);
  toolkit::Session s(machine.pc);
  testing_support::set_busy_door(s, machine.process);

  int code = morvane::testing::exit_code_of([&] { toolkit::INITIALIZE(s); });
  if (code == -1) {
    code = morvane::testing::exit_code_of([&] { toolkit::DOOR_CLOSE(s); });
    if (code != 0) std::abort();
  }
  if (code != 0 && code != 16) std::abort();
  if (code == 16) {
    if (machine.screen.row_text(1).find_first_not_of(' ') == std::string::npos) std::abort();
    if (!machine.line.sent().empty() || files.asked_to_write) std::abort();
  }

  const auto& after = files.files;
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
