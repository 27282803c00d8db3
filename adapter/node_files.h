// The files a Morvane door reads at start-up, made for one caller of a board
// that writes no PCBOARD.SYS: PCBOARD.SYS, PCBOARD.DAT, the USERS file and
// the door's configuration file, all for the node's folder.
//
//   PCBOARD.SYS   the 128-byte record: the caller, the line and its speed,
//                 the switches, the time left, logged on now
//   PCBOARD.DAT   version 14.5, a board of several nodes, its USERS file
//                 the one in the folder
//   USERS         the caller's record at the caller's record number; the
//                 records before it are not written (the file has a hole)
//   configuration line 1 the folder's PCBOARD.SYS by its absolute path, line
//                 2 the board's name, lines 3 and 4 the name used for user
//                 record 1 (the caller's own when that is the caller, else
//                 the sysop's); the door program's own lines after them are
//                 kept from the file there before
//
// No password is written anywhere: the password fields hold blanks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "adapter/board_drop_file.h"
#include "adapter/door_settings.h"

namespace morvane::adapter {

// The local date and time of the logon.
struct Moment {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
};

struct NodeRequest {
  BoardCaller caller;
  Connection connection;
  std::string folder;      // absolute, without a trailing "/"
  std::string board_name;  // configuration line 2
  Moment now;
  std::vector<std::string> door_lines;  // configuration lines from 5 on, kept as they were
};

inline constexpr int kUsersRecordLength = 400;

struct NodeFiles {
  std::string pcboard_sys;
  std::string pcboard_dat;
  std::string users_record;  // written at (record - 1) * kUsersRecordLength
  int record = 1;
  std::string configuration;
};

NodeFiles node_files(const NodeRequest& request);

// Why a folder cannot hold the node's files, or nothing when it can: its
// path goes into PCBOARD.DAT, an item of which ends at a comma and cannot
// hold a double quote, and into text lines, which hold no control character.
std::optional<std::string> unusable_folder(const std::string& folder);

}  // namespace morvane::adapter
