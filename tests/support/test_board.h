// A board for tests: the testing kit's board (morvane/testing/board.h) with the busy
// door's configuration file; a snapshot of the folder for tests that check
// nothing was written; and the kit's rig (morvane/testing/door_rig.h) set up to
// start the busy door's session over them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "morvane/testing/board.h"
#include "morvane/testing/door_rig.h"
#include "morvane/testing/fake_files.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/session.h"

namespace morvane::testing_support {

// The testing kit's board with the busy door's configuration file,
// KRAVMSGS.CFG.
struct TestBoard : morvane::testing::Board {
  TestBoard() { config_name = "KRAVMSGS.CFG"; }
};

// Every file in the folder (names relative to it) with its bytes.
std::map<std::string, std::string> folder_snapshot(const morvane::testing::TempDir& dir);

// The real file layer behind a FaultyFileSystem, made before the rig that
// uses it.
struct FaultyFiles {
  std::unique_ptr<platform::FileSystem> real_files = platform::make_linux_file_system();
  morvane::testing::FaultyFileSystem files{*real_files};
};

// The busy door's identity and the command tail " KRAVMSGS.CFG", as the
// door sets them before start-up.
void set_busy_door(toolkit::Session& s, morvane::testing::FakeProcess& process);

// The busy door's session in the testing kit's rig, its files going through
// a FaultyFileSystem over the real file layer: the busy door's identity set,
// the command tail " KRAVMSGS.CFG", the board's files not yet written.
struct StartupRig : FaultyFiles, morvane::testing::DoorRig {
  StartupRig();

  toolkit::Session& s = session;

  void write_board() { board.write(machine.dir); }
  // Runs INITIALIZE; the exit code, or -1 when it returned.
  int initialize();
  std::string screen() const { return machine.screen.text(); }
};

}  // namespace morvane::testing_support
