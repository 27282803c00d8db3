// A door program's main() on Linux: the PC built from the Linux layers, the
// door run on it, the terminal put back whatever ends the run.
//
// The local screen is the virtual PC screen, mirrored on the terminal of
// standard output when there is one; the local keyboard is the terminal of
// standard input. With the caller on standard input and output
// (MORVANE_STDIO=1) the local side runs headless. The caller's line is the
// one the settings name (serial device, socket, standard input and output).
// A run refused by a start-up check (exit code 16) or ended by a failure
// report then writes the local screen's text to standard output, so that the
// message stays in front of the sysop once the terminal's own screen is back
// (and reaches a log when standard output is not a terminal); never when
// standard output is the caller's line, who gets nothing from a refused
// start-up. Anything that escapes the toolkit's failure handler still puts
// the terminal back, is told on standard error and ends with exit code 1.
// "--help" and "--version" as the first argument are answered on standard
// output, and no door runs.
#pragma once

#include "toolkit/session.h"

namespace toolkit {

using DoorProgram = void (*)(Session&);

// Runs `door` (which ends the run) and returns the exit code for main().
// `program` names the program in messages on standard error.
int run_door_on_linux(int argc, char** argv, const char* program, DoorProgram door);

}  // namespace toolkit
