// A door program's main() on Linux: the PC built from the Linux layers, the
// door run on it, the terminal put back whatever ends the run.
//
// The local screen is the virtual PC screen, mirrored on the terminal of
// standard output when there is one; the local keyboard is the terminal of
// standard input; neither is taken from the background of the terminal. With
// the caller on standard input and output (MORVANE_STDIO=1), or with
// MORVANE_HEADLESS=1, the local side runs headless. The caller's line is the
// one the settings name (serial device, socket, standard input and output).
// With MORVANE_WATCH_DIR the node can be watched from other terminals
// (morvane/platform/watch/watch_server_linux.h): the watchers' keys join the local ones.
// When the run ends, the local screen's last text is written to standard
// output, so that it stays in front of the sysop once the terminal's own
// screen is back: after every run whose local screen was drawn on the
// terminal to the end (the farewell's last lines), and after a run refused by
// a start-up check (exit code 16) or ended by a failure report also when
// standard output is not a terminal (a log); never when standard output is
// the caller's line (whatever setting names it: a socket under inetd is
// standard output too), who gets nothing from a refused start-up. Anything that
// escapes the toolkit's failure handler still puts the terminal back, is told
// on standard error and ends with exit code 1. "--help" and "--version" as
// the first argument are answered on standard output, and no door runs.
#pragma once

#include <concepts>
#include <functional>
#include <utility>

#include "morvane/toolkit/door_interface.h"

namespace morvane {

// The door program's main() on Linux, and the whole of it:
//
//   int main(int argc, char** argv) {
//     return morvane::run(argc, argv, kIdentity, [&](morvane::Door& door) { ... });
//   }
//
// "--help" and "--version" as the first argument are answered from `who`
// (its name, version and its line `about`, and the settings every door
// reads) on standard output, and no door runs. Otherwise the PC is built,
// `who` started (start(), INITIALIZE), the configuration file's own lines
// read (Door::configuration()), `door` called with the Door and, when it
// returns, the run closed (DOOR_CLOSE, the farewell). Returns the exit code
// for main(). `door` is any callable that takes a Door&: a function, or a
// lambda that captures the door's own state. The name of the program in
// messages on standard error is the last part of argv[0].
int run_door_program(int argc, char** argv, const Identity& who,
                     const std::function<void(Door&)>& door);

// morvane::run(argc, argv, who, door): run_door_program with any callable.
template <std::invocable<Door&> Callable>
int run(int argc, char** argv, const Identity& who, Callable&& door) {
  return run_door_program(argc, argv, who, [&door](Door& d) { std::invoke(door, d); });
}

}  // namespace morvane
