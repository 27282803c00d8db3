// A board for a door's tests: the door's configuration file, PCBOARD.SYS,
// PCBOARD.DAT and the USERS file, each written field by field by the board
// writer (morvane/tools/board_writer.h) into a test's folder.
//
// The defaults are a plausible board of one node: the caller John Smith,
// user record 2, at the board's own keyboard and screen ("Local"), with an
// hour left and a terminal that takes ANSI colour; remote_caller() puts him
// on COM1 through a modem at 2400 bps. Change any field before write().
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "morvane/tools/board_writer.h"

namespace morvane::testing {

struct Board {
  tools::DropFile drop = tools::sample_drop_file();  // PCBOARD.SYS: the caller
  tools::BoardData data;  // PCBOARD.DAT; item 29 is pointed at the folder's USERS
  std::vector<tools::UsersRecord> users = tools::sample_users();  // record 1 first
  // The configuration file: its name (the door's command line names it) and
  // its lines. An empty line 1 stands for the path of the folder's
  // PCBOARD.SYS; lines from 5 on are the door's own.
  std::string config_name = "DOOR.CFG";
  std::vector<std::string> config = {"", "Morvane Test Board", "Sam", "Sysop"};

  // The caller on COM1 through a modem at 2400 bps (the line a test's
  // FakeLine stands for), instead of at the local keyboard.
  void remote_caller();
  // Writes the configuration file, PCBOARD.SYS, PCBOARD.DAT and USERS into
  // `dir`.
  void write(const TempDir& dir) const;
  // The same four files, each name with its bytes, for a board in `folder`
  // (its path, or "" for a board whose files are named bare: PCBOARD.SYS
  // and USERS as the configuration file and PCBOARD.DAT then name them).
  std::vector<std::pair<std::string, std::string>> files(const std::string& folder) const;
};

}  // namespace morvane::testing
