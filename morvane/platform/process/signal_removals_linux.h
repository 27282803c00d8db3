// Files that go with the run, removed even when a signal ends it.
//
// The end signals end the run at once, without its own clean-up; a file
// that must not outlive the run (the node's watch socket) is named here in
// advance, with the device and inode it had when the run made it. The
// signal handlers call remove_armed_files(), which removes each armed file
// that is still the one the run made (another run may have put its own in
// its place), using only async-signal-safe calls on data set aside
// beforehand. The normal end removes the file itself and disarms it.
//
// Between making such a file and arming its removal a signal must not come:
// the run would end and leave the file. EndSignalsHeld keeps the signals
// that end a run (SIGHUP and the end signals of signals_linux.h) waiting
// for as long as it lives; the one that came meanwhile is taken as soon as
// it goes, by then with the file armed (or removed and disarmed).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string_view>

namespace morvane::platform {

// Arms the removal of `path` (at most 255 bytes; a handful of slots); the
// slot number, or -1 when the path is too long or every slot is taken.
int arm_removal(std::string_view path, dev_t device, ino_t inode);
void disarm_removal(int slot) noexcept;
// Removes every armed file that is still the one armed, and disarms it.
// Async-signal-safe.
void remove_armed_files() noexcept;

// Removes `path` when it is still the file with this device and inode.
// Async-signal-safe.
void unlink_if_same(const char* path, dev_t device, ino_t inode) noexcept;

class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace morvane::platform
