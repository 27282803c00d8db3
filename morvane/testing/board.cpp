// A board for a door's tests; see the header.
#include "morvane/testing/board.h"

namespace morvane::testing {

void Board::remote_caller() {
  drop.connect = "2400";
  drop.port_speed = "2400";
  drop.comm_port = "1";
}

void Board::write(const TempDir& dir) const {
  tools::BoardData with_paths = data;
  if (with_paths.items.size() >= 29) with_paths.item(29) = dir.file("USERS");
  std::vector<std::string> lines = config;
  if (!lines.empty() && lines[0].empty()) lines[0] = dir.file("PCBOARD.SYS");
  dir.write(config_name, tools::configuration_file(lines));
  dir.write("PCBOARD.SYS", drop.encode());
  dir.write("PCBOARD.DAT", with_paths.encode());
  dir.write("USERS", tools::users_file(users));
}

}  // namespace morvane::testing
