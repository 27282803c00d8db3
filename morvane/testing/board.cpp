// A board for a door's tests; see the header.
#include "morvane/testing/board.h"

namespace morvane::testing {

void Board::remote_caller() {
  drop.connect = "2400";
  drop.port_speed = "2400";
  drop.comm_port = "1";
}

void Board::write(const TempDir& dir) const {
  // The folder's path goes into the files' contents only; the names passed to dir.write() stay
  // bare.
  for (const auto& [name, bytes] : files(dir.path().string())) dir.write(name, bytes);
}

std::vector<std::pair<std::string, std::string>> Board::files(const std::string& folder) const {
  // Without the empty case, "" would give "/USERS", a path at the root.
  auto path = [&](const std::string& name) { return folder.empty() ? name : folder + "/" + name; };
  // A copy, as with the lines below: the board's own fields stay unfilled, so it can be written to
  // another folder.
  tools::BoardData with_paths = data;
  if (with_paths.items.size() >= 29) with_paths.item(29) = path("USERS");
  std::vector<std::string> lines = config;
  if (!lines.empty() && lines[0].empty()) lines[0] = path("PCBOARD.SYS");
  return {{config_name, tools::configuration_file(lines)},
          {"PCBOARD.SYS", drop.encode()},
          {"PCBOARD.DAT", with_paths.encode()},
          {"USERS", tools::users_file(users)}};
}

}  // namespace morvane::testing
