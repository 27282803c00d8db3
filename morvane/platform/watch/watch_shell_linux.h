// The sysop's shell on a watcher's terminal.
//
// The shell runs as the door's account on a pseudo-terminal of its own,
// whose controlling terminal it is (so job control, Ctrl-C and /dev/tty work
// as at any terminal), sized as the watcher's terminal and with the
// watcher's TERM. The door relays between that pseudo-terminal and the
// watcher's connection until the shell ends: the shell's output goes out as
// kScreen frames, the watcher's kKeys go in, kSize resizes it. Meanwhile the
// door does nothing else, as with the shell on its own terminal; the
// relay goes on until the shell has ended whole, with what it started
// (shell_keeper_linux.h). A watcher that hangs up hangs the shell's
// terminal up too and ends the shell, and an end signal to the door ends it
// with the run (shell_end_linux.h). The relay sleeps in poll(), and reads
// the shell's output only as fast as the watcher takes it.
#pragma once

#include <string>

#include "morvane/platform/watch/watch_protocol.h"

namespace morvane::platform {

struct WatcherTerminal {
  int socket;                  // the watcher's connection, non-blocking
  watch::FrameReader& reader;  // what the watcher sent and the door has not acted on
  std::string& outgoing;       // what is queued for the watcher, sent first
  int rows;
  int columns;
  std::string term;  // the watcher's TERM; empty to keep the door's
};

// Runs `program` interactively with no arguments and relays until it ends.
// Returns 0, or the errno of a program that could not be started; `gone` is
// set when the watcher hung up meanwhile.
int relay_shell(WatcherTerminal& watcher, const std::string& program, bool& gone);

}  // namespace morvane::platform
