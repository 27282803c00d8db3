// The tracking flag: one byte that every program on the machine shares and
// that keeps its value between runs until the machine restarts.
//
// On Linux it is a one-byte POSIX shared-memory object (on tmpfs, so a reboot
// clears it), named by the setting MORVANE_FLAG. A name with a "/" after its
// first character is a file path instead: the flag is then a one-byte file,
// which a board whose nodes run on several machines keeps in the folder they
// share. set_if_clear() is atomic either way, so two nodes setting the flag at
// the same moment can never both win.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace morvane::platform {

class SharedFlag {
 public:
  virtual ~SharedFlag() = default;
  virtual std::uint8_t read() = 0;
  virtual void write(std::uint8_t value) = 0;
  // Writes `value` when the byte is 0 and returns true; otherwise leaves it
  // and returns false. One atomic step.
  virtual bool set_if_clear(std::uint8_t value) = 0;
};

inline constexpr const char* kDefaultFlagName = "/morvane-flag-04ff";

// The access mode a new flag gets, whatever the umask: read and write for
// every account, since the nodes of a board may run under different ones.
inline constexpr unsigned kDefaultFlagMode = 0666;

// True when a MORVANE_FLAG value names a file: it has a "/" after its first
// character (/srv/bbs/KRAVFLAG.DAT), where a shared-memory name has only the
// leading one (/morvane-flag-04ff).
bool names_a_flag_file(const std::string& name);

// Opens the flag `name` names, creating it with exactly the access mode that
// `mode_setting` gives (the setting MORVANE_FLAG_MODE: an octal number from
// 0600 to 0777, such as 0660; empty for kDefaultFlagMode). A flag that already
// exists keeps its mode. A file flag is opened without following a symbolic
// link, and taken only when it is an ordinary file of at most one byte with
// one name, owned by this account or root. Failure 90 when the flag cannot
// be opened, created, sized, mapped or locked, when a file in the flag's
// place is no flag (nothing of it is written), or the mode setting is not
// such a number; the detail names the setting or the step, the flag and the
// system error or what the file is, and for a shared-memory name that
// another account has taken, what to set instead.
std::unique_ptr<SharedFlag> open_linux_shared_flag(const std::string& name,
                                                   const std::string& mode_setting = "");

}  // namespace morvane::platform
