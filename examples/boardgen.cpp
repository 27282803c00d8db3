// morvane-boardgen: writes the sample board's binary files, PCBOARD.SYS and
// USERS, field by field into a folder (examples/board in the source tree).
//
//   morvane-boardgen FOLDER
//
// The caller is a local one on node 1 (connect "Local", comm port "0",
// display on); USERS holds the sysop, that caller and one more user.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/board_writer.h"

namespace {

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) std::fprintf(stderr, "morvane-boardgen: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: morvane-boardgen FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  bool written = write_file(folder + "/PCBOARD.SYS", tools::sample_drop_file().encode()) &&
                 write_file(folder + "/USERS", tools::users_file(tools::sample_users()));
  return written ? 0 : 1;
}
