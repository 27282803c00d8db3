// morvane-boardgen: writes a sample board's files field by field into a
// folder: the busy door's (examples/board in the source tree), or, with
// --demo, the example door's (examples/demo/board).
//
//   morvane-boardgen FOLDER
//   morvane-boardgen --demo FOLDER
//
// The caller is a local one on node 1 (connect "Local", comm port "0",
// display on); USERS holds the sysop, that caller and one more user. The
// busy door's board has PCBOARD.SYS and USERS written; the example door's
// board also its PCBOARD.DAT, which names the USERS file beside it, so the
// folder runs wherever it is copied.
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
  const bool demo = argc == 3 && std::string(argv[1]) == "--demo";
  if (argc != 2 && !demo) {
    std::fprintf(stderr, "usage: morvane-boardgen [--demo] FOLDER\n");
    return 2;
  }
  std::string folder = argv[argc - 1];
  bool written = write_file(folder + "/PCBOARD.SYS", tools::sample_drop_file().encode()) &&
                 write_file(folder + "/USERS", tools::users_file(tools::sample_users()));
  if (written && demo) {
    tools::BoardData data;
    data.item(29) = "USERS";
    written = write_file(folder + "/PCBOARD.DAT", data.encode());
  }
  return written ? 0 : 1;
}
