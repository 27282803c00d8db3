// kravchek: builds the Linux pieces of the flag utility and runs it.
//
// The tracking flag is the shared-memory object named by the setting
// MORVANE_FLAG (default /morvane-flag-04ff); it is opened on first use, inside
// the run, so a flag that cannot be reached is reported by the utility's own
// failure handler. The screen only receives the cursor shape that EXIT_CODE
// sets on the way out; this program draws nothing on it.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "flagutil/kravchek.h"
#include "platform/failure.h"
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

// Stand-in until the Linux process lands.
class ArgumentProcess : public platform::Process {
 public:
  ArgumentProcess(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) tail_ += std::string(" ") + argv[i];
  }
  platform::Bytes command_tail() override { return tail_; }
  std::optional<std::string> setting(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  void write_standard_output(platform::BytesView bytes) override {
    while (!bytes.empty()) {
      ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw platform::Failure(platform::failure_from_errno(errno), "stdout");
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

 private:
  platform::Bytes tail_;
};

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe on standard output is a failure of the run, not its death.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    ArgumentProcess process(argc, argv);
    std::string name = process.setting("MORVANE_FLAG").value_or("");
    if (name.empty()) name = platform::kDefaultFlagName;
    FlagOpenedOnFirstUse flag(name);
    platform::VirtualScreen screen;
    flagutil::KRAVCHEK_MAIN(process, flag, screen);
  } catch (const platform::ProgramEnd& end) {
    return end.code;
  }
}
