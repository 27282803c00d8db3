// kravchek: builds the Linux pieces of the flag utility and runs it.
//
// The tracking flag is the shared-memory object named by the setting
// MORVANE_FLAG (default /morvane-flag-04ff); it is opened on first use, inside
// the run, so a flag that cannot be reached is reported by the utility's own
// failure handler. The screen only receives the cursor shape that EXIT_CODE
// sets on the way out; this program draws nothing on it.
#include <csignal>
#include <memory>
#include <string>
#include <utility>

#include "flagutil/kravchek.h"
#include "platform/process.h"
#include "platform/shared_flag.h"
#include "platform/video.h"

namespace {

// Opens the shared flag when the run first asks for it.
class FlagOpenedOnFirstUse : public platform::SharedFlag {
 public:
  explicit FlagOpenedOnFirstUse(std::string name) : name_(std::move(name)) {}

  std::uint8_t read() override { return flag().read(); }
  void write(std::uint8_t value) override { flag().write(value); }
  bool set_if_clear(std::uint8_t value) override { return flag().set_if_clear(value); }

 private:
  platform::SharedFlag& flag() {
    if (!flag_) flag_ = platform::open_linux_shared_flag(name_);
    return *flag_;
  }

  std::string name_;
  std::unique_ptr<platform::SharedFlag> flag_;
};

}  // namespace

int main(int argc, char** argv) {
  // A reader of standard output that has gone away must not kill the run
  // half way: the flag and the exit code are what the batch file needs.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    std::unique_ptr<platform::Process> process = platform::make_linux_process(argc, argv);
    // An empty MORVANE_FLAG counts as unset: the machine's flag.
    std::string name = process->setting("MORVANE_FLAG").value_or("");
    if (name.empty()) name = platform::kDefaultFlagName;
    FlagOpenedOnFirstUse flag(name);
    platform::VirtualScreen screen;
    flagutil::KRAVCHEK_MAIN(*process, flag, screen);
  } catch (const platform::ProgramEnd& end) {
    return end.code;
  }
}
