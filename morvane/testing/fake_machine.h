// A whole PC made of fakes, for tests of the toolkit and the door.
//
// The screen, console and fake clock are real logic; the keyboard and line
// record and replay; files are the real file layer in a fresh temporary
// folder (the test's current directory while the bundle lives), so tests see
// the files the board would read afterwards.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "morvane/platform/machine.h"
#include "morvane/testing/fake_clock.h"
#include "morvane/testing/fake_keyboard.h"
#include "morvane/testing/fake_line.h"
#include "morvane/testing/fake_process.h"
#include "morvane/testing/fake_shell.h"
#include "morvane/testing/fake_speaker.h"
#include "morvane/testing/fake_wait.h"
#include "morvane/testing/fake_watch.h"
#include "morvane/toolkit/session.h"

namespace morvane::testing {

// A fresh folder under the system's temporary folder that is the process's
// current directory while it lives: the constructor changes the current
// directory to it (the toolkit opens the board's files by names relative to
// it, as a door does in its node's folder), and the destructor changes back
// to the directory that was current before and removes the folder with all
// it holds. The current directory is the whole process's, so one lives at a
// time (each FakeMachine and DoorRig holds one); one made while another
// lives takes the current directory over until it ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  // The folder, and the full path of a file in it.
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // A file of the folder written whole (its folders made), read whole ("" when
  // there is none), or looked for.
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The PC's devices as fakes over the file system given: a FakeMachine
// without its folder, for a test whose files are not on disk.
struct FakeDevices {
  explicit FakeDevices(platform::FileSystem& given_files);

  platform::VirtualScreen screen;
  platform::Console console{screen};
  morvane::testing::FakeKeyboard keyboard;
  morvane::testing::FakeLine line;
  morvane::testing::FakeClock clock{platform::LocalTime{2026, 12, 22, 10, 0, 0, 0}};
  morvane::testing::FakeProcess process;
  platform::FileSystem* files;
  morvane::testing::FakeWait wait{clock, keyboard, line};
  morvane::testing::FakeShell shell;
  morvane::testing::FakeSpeaker speaker{clock};
  morvane::testing::FakeWatch watch;
  platform::Machine pc;
};

// A FakeMachine's folder, made before its devices, and the real file layer
// when no other file system is given.
struct FakeMachineFolder {
  explicit FakeMachineFolder(platform::FileSystem* given_files);

  TempDir dir;  // first: the current directory while the machine lives
  std::unique_ptr<platform::FileSystem> own_files;
  platform::FileSystem* chosen_files;
};

// The whole PC in a fresh folder: the board's files go through `files` when
// given, else through the real file layer in the folder.
struct FakeMachine : FakeMachineFolder, FakeDevices {
  explicit FakeMachine(platform::FileSystem* given_files = nullptr)
      : FakeMachineFolder(given_files), FakeDevices(*chosen_files) {}
};

// Runs `body`, which must end the program; returns the exit code, or -1 when
// it returned instead.
template <class Body>
int exit_code_of(Body&& body) {
  try {
    body();
  } catch (const platform::ProgramEnd& end) {
    return end.code;
  }
  return -1;
}

}  // namespace morvane::testing
