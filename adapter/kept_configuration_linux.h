// The door program's own lines of the configuration file already in the
// node's folder (line 5 on), which the new configuration file keeps.
//
// Whoever can write the node's folder can put anything in that file's place,
// and what is kept goes into a new file anyone may read. So the file is read
// only when it is an ordinary file with one name, owned by the adapter's own
// account or by root, opened without following a symbolic link; anything
// else in its place (a symbolic link, a named pipe, a device, a socket, a
// file of another account, a second name of another file) is never opened
// and never read: it is replaced by the new file, nothing of it is kept, and
// a warning says so. What is read is bounded: a configuration file holds a
// few lines, and one larger than kLargestConfiguration is refused.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace morvane::adapter {

// The largest configuration file whose lines are kept.
inline constexpr std::size_t kLargestConfiguration = std::size_t{64} * 1024;

// The configuration file cannot be used, and nothing may be written: a
// folder in its place, or a file larger than kLargestConfiguration. The
// message names the file.
class UnusableConfiguration : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct KeptLines {
  std::vector<std::string> lines;  // line 5 on, without their line ends
  std::string warning;             // why nothing of the file was read; empty when read
};

// The lines of the configuration file at `path` that the new one keeps: none
// when there is no such file, or when what stands there is not read (the
// warning names it and says why). A file that cannot be read throws
// FolderError (node_folder_linux.h); a folder there or a file too large,
// UnusableConfiguration.
KeptLines door_lines_of(const std::string& path);

}  // namespace morvane::adapter
