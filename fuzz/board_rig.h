// The door's start-up over one board file made of fuzz bytes.
//
// The test board (configuration file, PCBOARD.SYS, PCBOARD.DAT, USERS) is
// put into a file system in memory (fuzz/memory_files.h, the real readers
// on memfd copies), one of its files replaced by the fuzz bytes, and
// INITIALIZE runs on the fake devices over it. A start-up that returns is
// followed by DOOR_CLOSE's write-back of PCBOARD.SYS, which reads the file a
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
#include "morvane/toolkit/drop_file.h"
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

// What must hold after a run over `board`, its file `file` replaced by
// `bytes`, the run having ended with `code` (0 for one that returned).
inline void check_run(const BoardFiles& board, const std::string& file, const std::string& bytes,
                      const MemoryFileSystem& files, const morvane::testing::FakeDevices& machine,
                      int code) {
  auto before = [&](const std::string& name) -> const std::string& {
    return name == file ? bytes : board.at(name);
  };
  if (code != 0 && code != 16) std::abort();
  if (code == 16) {
    if (machine.screen.row_text(1).find_first_not_of(' ') == std::string::npos) std::abort();
    if (!machine.line.sent().empty() || files.asked_to_write) std::abort();
  }
  const auto& after = files.files;
  for (const char* name : {"PCBOARD.DAT", "USERS", "KRAVMSGS.CFG"}) {
    if (after.at(name) != before(name)) std::abort();
  }
  // Nothing changed the sysop's switches, so a write-back gives back every
  // byte, but for a chat-minutes field of two blanks, which becomes 0.
  const std::string& drop_before = before("PCBOARD.SYS");
  const std::string& drop_after = after.at("PCBOARD.SYS");
  if (drop_after != drop_before) {
    std::string written_back = drop_before;
    if (written_back.size() >= 128 && written_back.compare(78, 2, "  ") == 0)
      written_back.replace(78, 2, std::string(2, '\0'));
    if (drop_after != written_back) std::abort();
  }
}

// The start-up over `board`, its file `file` replaced by `bytes`, and then
// DOOR_CLOSE's write-back of PCBOARD.SYS, which reads the file a second time.
inline void run_start_up(const BoardFiles& board, const std::string& file,
                         const std::string& bytes) {
  MemoryFileSystem files;
  files.files = board;
  files.files[file] = bytes;
  morvane::testing::FakeDevices machine(files);
  toolkit::Session s(machine.pc);
  testing_support::set_busy_door(s, machine.process);

  int code = morvane::testing::exit_code_of([&] { toolkit::INITIALIZE(s); });
  if (code == -1) {
    // The write-back is DOOR_CLOSE's one step that touches the board's
    // files; the farewell before it is the same for every input.
    code = morvane::testing::exit_code_of([&] { toolkit::write_back_drop_file(s); });
    if (code != -1) std::abort();
    code = 0;
  }
  check_run(board, file, bytes, files, machine, code);
}

// One step of the start-up alone over `board`, its file `file` replaced by
// `bytes`: `prepare` sets in the session what the start-up's earlier steps
// would have set, `step` runs the step (and what follows it that reads the
// file again). The same must hold after it as after a whole start-up.
inline void run_step_alone(const BoardFiles& board, const std::string& file,
                           const std::string& bytes,
                           const std::function<void(toolkit::Session&)>& prepare,
                           const std::function<void(toolkit::Session&)>& step) {
  MemoryFileSystem files;
  files.files = board;
  files.files[file] = bytes;
  morvane::testing::FakeDevices machine(files);
  toolkit::Session s(machine.pc);
  testing_support::set_busy_door(s, machine.process);
  prepare(s);
  int code = morvane::testing::exit_code_of([&] { step(s); });
  check_run(board, file, bytes, files, machine, code == -1 ? 0 : code);
}

// Whether an input is one of `n` (about one in n of all inputs), chosen by
// its bytes, so that an input found runs again as it ran. A fuzzer runs the
// step of its file alone on every input and the whole start-up, which costs
// several times as much, on one input in thirty-two: it tries many more inputs
// in its time, and the whole start-up still takes what the file's values
// lead to in the later steps (the port, the node lock, the status rows).
inline bool one_in(const std::string& bytes, std::size_t n) {
  return std::hash<std::string>{}(bytes) % n == 0;
}
inline constexpr std::size_t kWholeStartUp = 32;

}  // namespace morvane::fuzzing
