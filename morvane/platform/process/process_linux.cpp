// The process on Linux: the command line as a DOS command tail, settings
// from the environment, standard output and standard error.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "morvane/platform/console/terminal_restore_linux.h"
#include "morvane/platform/lines/lines_linux.h"
#include "morvane/platform/process/process.h"
#include "morvane/platform/write_all_linux.h"

namespace morvane::platform {

namespace {

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
double available_system_memory() {
  double kilobytes = 0;
  if (std::FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, meminfo) != nullptr) {
      if (std::sscanf(line, "MemAvailable: %lf", &kilobytes) == 1) break;
    }
    std::fclose(meminfo);
  }
  return kilobytes * 1024;
}

class LinuxProcess : public Process {
 public:
  LinuxProcess(int argc, char** argv, const char* program) {
    if (program != nullptr) {
      program_ = program;
    } else if (argc > 0 && argv[0] != nullptr) {
      program_ = argv[0];
      program_.erase(0, program_.rfind('/') + 1);
    }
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
  // DOS output to a missing device would. A terminal is written as
  // write_to() says.
  void write_standard_output(BytesView bytes) override { write_to(1, bytes); }

  // The whole line in one write, so that lines of programs sharing the
  // descriptor (the nodes of a board writing one log) never interleave.
  // A board that hands the caller over on standard input and output
  // (MORVANE_STDIO=1, or a socket under inetd) often gives the door the same
  // terminal or socket as standard error: then the line would reach the
  // caller, and is not written.
  void tell_standard_error(const std::string& text) override {
    if (is_callers_line(*this, 2)) return;
    const std::string line = program_ + ": " + text + "\n";
    if (keep_back_ && ::isatty(2))
      kept_ += line;
    else
      write_to(2, line);
  }

  void keep_standard_error_back(bool keep) override {
    keep_back_ = keep;
    if (keep || kept_.empty()) return;
    write_to(2, kept_);
    kept_.clear();
  }

  ~LinuxProcess() override { keep_standard_error_back(false); }

  double free_memory() override {
    double free = available_system_memory();
    long page = sysconf(_SC_PAGESIZE);
    unsigned long size_pages = 0;
    unsigned long resident = 0, shared = 0, text = 0, library = 0, data_pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%lu %lu %lu %lu %lu %lu", &size_pages, &resident, &shared, &text,
                      &library, &data_pages) != 6)
        size_pages = data_pages = 0;
      std::fclose(statm);
    }
    auto cut_to_limit = [&](int resource, unsigned long used_pages) {
      rlimit limit{};
      if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
      double used = static_cast<double>(used_pages) * static_cast<double>(page);
      free = std::min(free, std::max(0.0, static_cast<double>(limit.rlim_cur) - used));
    };
    cut_to_limit(RLIMIT_AS, size_pages);
    cut_to_limit(RLIMIT_DATA, data_pages);
    return free;
  }

  double free_string_space() override { return static_cast<double>(mallinfo2().fordblks); }

 private:
  // A terminal on standard output or error is the sysop's (the one terminal
  // of both), and one that stops reading (a remote session frozen, its
  // output stopped) must not hold the run's end up, nor the caller's line
  // the end lets go: each write is given kGiveBackMs, and none once the
  // terminal has let that go by without taking a write whole, until it takes
  // one whole again. The bytes it does not take within that are dropped: the
  // exit code still tells how the run ended. Anything else (a pipe, a file)
  // gets every byte.
  void write_to(int fd, BytesView bytes) {
    if (!::isatty(fd)) {
      write_all(fd, bytes);
      return;
    }
    const long taken =
        write_within(fd, bytes.data(), bytes.size(), terminal_stalled_ ? 0 : kGiveBackMs);
    terminal_stalled_ = taken >= 0 && static_cast<std::size_t>(taken) < bytes.size();
  }

  Bytes tail_;
  std::string program_;
  bool keep_back_ = false;
  std::string kept_;  // lines for a terminal, kept while the local screen is on it
  bool terminal_stalled_ = false;
};

}  // namespace

std::unique_ptr<Process> make_linux_process(int argc, char** argv, const char* program) {
  return std::make_unique<LinuxProcess>(argc, argv, program);
}

}  // namespace morvane::platform
