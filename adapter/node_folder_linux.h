// The node's folder on Linux: its files put in place all at once.
//
// Each file is written whole into a temporary file of the folder; only when
// all of them are written are they renamed over the old ones, one by one, so
// a door starting meanwhile never reads a file half written, and a file that
// cannot be written replaces none. A temporary file that is not put in place
// is removed. New files get the mode a program's new files get (0666 less
// the umask).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "adapter/node_files.h"

namespace morvane::adapter {

// A file of the folder that could not be read or written: its path and the
// system's error text.
class FolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes PCBOARD.SYS, PCBOARD.DAT, USERS and the configuration file
// `config_name` into `folder`; FolderError on failure.
void write_node_folder(const std::string& folder, const NodeFiles& files,
                       const std::string& config_name);

}  // namespace morvane::adapter
