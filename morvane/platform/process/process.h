// The process: command tail, settings, standard output and standard error,
// and the end of the run.
//
// Ending the program is an exception, ProgramEnd, thrown by whatever ends the
// run and caught only in main (or in a test), so that every exit path unwinds
// through the destructors that restore the terminal.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

struct ProgramEnd {
  int code;  // already cut to its low 8 bits
};

// Ends the run with exit code `code` (its low 8 bits): throws ProgramEnd.
[[noreturn]] inline void end_program(int code) {
  throw ProgramEnd{code & 0xFF};
}

class Process {
 public:
  virtual ~Process() = default;
  // The program's arguments joined by single blanks, as DOS keeps the tail
  // (a leading blank when there are arguments; empty when there are none).
  virtual Bytes command_tail() = 0;
  // A setting from the environment (MORVANE_COM1, COMSPEC, ...).
  virtual std::optional<std::string> setting(const std::string& name) = 0;
  // Standard output, in order, following redirection.
  virtual void write_standard_output(BytesView bytes) = 0;
  // One line for the sysop on standard error, beside the system's own words
  // on the screen: the program's name, ": " and `text` ("kravmsgs:
  // KRAVMSGS.CFG: No such file or directory").
  virtual void tell_standard_error(const std::string& text) = 0;
  // While the local screen is drawn on a terminal, lines told to a terminal
  // would land on that drawing and vanish with it: from keep_back(true) on
  // they are kept, and keep_back(false) writes them, once the terminal is
  // given back.
  virtual void keep_standard_error_back(bool keep) = 0;
  // The memory the program can still allocate, in bytes.
  virtual double free_memory() = 0;
  // The room for texts the program has at hand without asking the system
  // for more, in bytes.
  virtual double free_string_space() = 0;
};

// Linux: the process of main(argc, argv). The tail is argv[1..] joined by
// single blanks after one leading blank, empty with no arguments; settings
// come from the environment; standard output is descriptor 1, written whole;
// the lines for standard error (descriptor 2) begin with `program`, or with
// the last part of argv[0] when it is null. Either one that is a terminal
// (the sysop's) is written without waiting on it for long: what a terminal
// that has stopped reading does not take within a second is dropped.
// Free memory is what the system still has available for programs
// (MemAvailable of /proc/meminfo), cut to what the process's address-space
// and data limits (RLIMIT_AS, RLIMIT_DATA) leave above its present size.
// Free string space is what the heap already holds unused (the allocator's
// free bytes), where new texts go before the heap grows.
std::unique_ptr<Process> make_linux_process(int argc, char** argv, const char* program = nullptr);

}  // namespace morvane::platform
