// kravchek: builds the Linux pieces of the flag utility and runs it.
//
// The tracking flag is the one MORVANE_FLAG names (default /morvane-flag-04ff,
// a shared-memory object; a file path makes it a file), created with the mode
// of MORVANE_FLAG_MODE (default 0666). It is opened on first use, inside the
// run, so a flag that cannot be reached is reported by the utility's own
// failure handler; the reason (the flag, the system error or the bad setting)
// also goes to standard error. The screen only receives the cursor shape that
// EXIT_CODE sets on the way out; this program draws nothing on it.
//
// "--help" and "--version" as the first argument print the usage or the
// version on standard output and end with exit code 0; the flag is not
// touched. A board's batch file never passes them.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "flagutil/kravchek.h"
#include "morvane/platform/console/video.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/process/process.h"
#include "morvane/platform/shared_flag.h"
#include "morvane/platform/version.h"

namespace {

constexpr const char* kUsage =
    "Usage: kravchek DISPLAY | FLAGON | FLAGOFF\n"
    "Shows, sets or clears the tracking flag for the board's batch files.\n"
    "  DISPLAY   shows whether the flag is on; exit code 0\n"
    "  FLAGON    sets the flag; exit code 0, or 16 when it was already on\n"
    "  FLAGOFF   clears the flag; exit code 0\n"
    "Only the first word counts, in any letter case. Settings:\n"
    "  MORVANE_FLAG       the flag: a shared-memory name (default /morvane-flag-04ff),\n"
    "                     or a file path such as /srv/bbs/KRAVFLAG.DAT\n"
    "  MORVANE_FLAG_MODE  the octal access mode of a new flag (default 0666)\n";

// Runs one access to the flag; a failure is also told on standard error
// before it goes on to the utility's handler.
template <typename Access>
auto told(Access access) {
  try {
    return access();
  } catch (const morvane::platform::Failure& failure) {
    std::fprintf(stderr, "kravchek: %s\n", failure.what());
    throw;
  }
}

// Opens the shared flag when the run first asks for it.
class FlagOpenedOnFirstUse : public morvane::platform::SharedFlag {
 public:
  FlagOpenedOnFirstUse(std::string name, std::string mode)
      : name_(std::move(name)), mode_(std::move(mode)) {}

  std::uint8_t read() override {
    return told([&] { return flag().read(); });
  }
  void write(std::uint8_t value) override {
    told([&] { flag().write(value); });
  }
  bool set_if_clear(std::uint8_t value) override {
    return told([&] { return flag().set_if_clear(value); });
  }

 private:
  morvane::platform::SharedFlag& flag() {
    if (!flag_) flag_ = morvane::platform::open_linux_shared_flag(name_, mode_);
    return *flag_;
  }

  std::string name_;
  std::string mode_;
  std::unique_ptr<morvane::platform::SharedFlag> flag_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    if (std::strcmp(argv[1], "--help") == 0)
      std::fputs(kUsage, stdout);
    else
      std::printf("kravchek (Morvane) %s\n", morvane::platform::kMorvaneVersion);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // A reader of standard output that has gone away must not kill the run
  // half way: the flag and the exit code are what the batch file needs.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    std::unique_ptr<morvane::platform::Process> process =
        morvane::platform::make_linux_process(argc, argv);
    // An empty MORVANE_FLAG counts as unset: the machine's flag.
    std::string name = process->setting("MORVANE_FLAG").value_or("");
    if (name.empty()) name = morvane::platform::kDefaultFlagName;
    FlagOpenedOnFirstUse flag(name, process->setting("MORVANE_FLAG_MODE").value_or(""));
    morvane::platform::VirtualScreen screen;
    morvane::flagutil::KRAVCHEK_MAIN(*process, flag, screen);
  } catch (const morvane::platform::ProgramEnd& end) {
    return end.code;
  }
}
