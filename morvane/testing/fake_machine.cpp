/*
 * Sets up the surroundings of a test: a fresh temporary folder made the current directory, the
 * fake devices joined into one machine, and the choice of file system. The folder lasts as long as
 * its TempDir, whose destructor restores the previous directory.
 */
#include "morvane/testing/fake_machine.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morvane::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs the string's own buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The old directory is restored before the folder is removed, and errors are dropped because a
  // destructor must not throw.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  std::ofstream out(path_ / name, std::ios::binary);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream all;
  // A file that cannot be opened gives "".
  all << in.rdbuf();
  return all.str();
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

FakeDevices::FakeDevices(platform::FileSystem& given_files)
    : files(&given_files), pc{screen, console, keyboard, line,    clock, process,
                              *files, wait,    shell,    speaker, watch} {}

FakeMachineFolder::FakeMachineFolder(platform::FileSystem* given_files)
    : own_files(given_files ? nullptr : platform::make_linux_file_system()),
      chosen_files(given_files ? given_files : own_files.get()) {}

}  // namespace morvane::testing
