// The process on Linux: the command line as a DOS command tail, settings
// from the environment, and standard output.
#include <cstdlib>

#include "platform/process.h"
#include "platform/write_all_linux.h"

namespace platform {

namespace {

class LinuxProcess : public Process {
 public:
  LinuxProcess(int argc, char** argv) {
    // DOS keeps the tail with the blank that parted it from the program name.
    for (int i = 1; i < argc; ++i) {
      tail_ += ' ';
      tail_ += argv[i];
    }
  }

  Bytes command_tail() override { return tail_; }

  std::optional<std::string> setting(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  // Every byte, in order: writes are retried over EINTR and partial writes.
  // Standard output that is closed or gone takes nothing more, silently, as
  // DOS output to a missing device would.
  void write_standard_output(BytesView bytes) override { write_all(1, bytes); }

 private:
  Bytes tail_;
};

}  // namespace

std::unique_ptr<Process> make_linux_process(int argc, char** argv) {
  return std::make_unique<LinuxProcess>(argc, argv);
}

}  // namespace platform
