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

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

using DoorProgram = void (*)(Session&);

// Runs `door` (which ends the run) and returns the exit code for main().
// `program` names the program in messages on standard error.
int run_door_on_linux(int argc, char** argv, const char* program, DoorProgram door);

}  // namespace morvane::toolkit
