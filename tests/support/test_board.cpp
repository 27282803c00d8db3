#include "morvane/tests/support/test_board.h"

#include <filesystem>

#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/startup.h"

namespace testing_support {

void TestBoard::write(const morvane::testing::TempDir& dir) const {
  tools::BoardData with_paths = data;
  if (with_paths.items.size() >= 29) with_paths.item(29) = dir.file("USERS");
  std::string cfg;
  for (std::size_t n = 0; n < config.size(); ++n) {
    std::string line = config[n];
    if (n == 0 && line.empty()) line = dir.file("PCBOARD.SYS");
    cfg += line + "\r\n";
  }
  dir.write("KRAVMSGS.CFG", cfg);
  dir.write("PCBOARD.SYS", drop.encode());
  dir.write("PCBOARD.DAT", with_paths.encode());
  dir.write("USERS", tools::users_file(users));
}

std::map<std::string, std::string> folder_snapshot(const morvane::testing::TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
    files[name] = dir.read(name);
  }
  return files;
}

StartupRig::StartupRig()
    : real_files(platform::make_linux_file_system()), files(*real_files), machine(&files) {
  s.PROGNAME_S = "KravMsgs";
  s.PROGB_S = "KRAVMSGS";
  s.PROGVER_S = "1.0";
  s.NODESTATE = 1;
  machine.process.tail = " KRAVMSGS.CFG";
}

int StartupRig::initialize() {
  return morvane::testing::exit_code_of([&] { toolkit::INITIALIZE(s); });
}

}  // namespace testing_support
