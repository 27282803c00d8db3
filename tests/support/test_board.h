// A board for tests: the door's configuration file, PCBOARD.SYS, PCBOARD.DAT
// and USERS written by the board writer into a FakeMachine's folder; a
// snapshot of the folder for tests that check nothing was written; and a rig
// that starts the door's session over them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "morvane/testing/fake_files.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/session.h"
#include "morvane/tools/board_writer.h"

namespace testing_support {

struct TestBoard {
  tools::DropFile drop = tools::sample_drop_file();
  tools::BoardData data;  // item 29 is pointed at the folder's USERS when written
  std::vector<tools::UsersRecord> users = tools::sample_users();
  // Lines of the configuration file; an empty line 1 stands for the path of
  // the folder's PCBOARD.SYS.
  std::vector<std::string> config = {"", "Morvane Test Board", "Sam", "Sysop"};

  // Writes KRAVMSGS.CFG, PCBOARD.SYS, PCBOARD.DAT and USERS into `dir`.
  void write(const morvane::testing::TempDir& dir) const;
};

// Every file in the folder (names relative to it) with its bytes.
std::map<std::string, std::string> folder_snapshot(const morvane::testing::TempDir& dir);

// The busy door's session on a FakeMachine whose files go through a
// FaultyFileSystem over the real file layer, with the command tail
// " KRAVMSGS.CFG" and the board's files not yet written.
struct StartupRig {
  StartupRig();

  std::unique_ptr<platform::FileSystem> real_files;
  morvane::testing::FaultyFileSystem files;
  morvane::testing::FakeMachine machine;
  toolkit::Session s{machine.pc};
  TestBoard board;

  void write_board() { board.write(machine.dir); }
  // Runs INITIALIZE; the exit code, or -1 when it returned.
  int initialize();
  std::string screen() const { return machine.screen.text(); }
};

}  // namespace testing_support
