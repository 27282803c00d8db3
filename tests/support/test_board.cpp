/*
 * Reads a folder into a map that tests can compare before and after a step, and prepares a rig
 * whose session is ready for INITIALIZE. The rig's board files are written only by write_board, so
 * a test can change the board first.
 */
#include "tests/support/test_board.h"

#include <filesystem>

#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/startup.h"

namespace morvane::testing_support {

std::map<std::string, std::string> folder_snapshot(const morvane::testing::TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    // Folders are passed over, so an empty one leaves no trace in the snapshot.
    if (!entry.is_regular_file()) continue;
    std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
    files[name] = dir.read(name);
  }
  return files;
}

void set_busy_door(toolkit::Session& s, morvane::testing::FakeProcess& process) {
  s.PROGNAME_S = "KravMsgs";
  s.PROGB_S = "KRAVMSGS";
  s.PROGVER_S = "1.0";
  s.NODESTATE = toolkit::node_state::kAnyNumberOfNodes;
  process.tail = " KRAVMSGS.CFG";
}

StartupRig::StartupRig() : DoorRig(&files) {
  board.config_name = "KRAVMSGS.CFG";
  set_busy_door(s, machine.process);
}

int StartupRig::initialize() {
  return morvane::testing::exit_code_of([&] { toolkit::INITIALIZE(s); });
}

}  // namespace morvane::testing_support
