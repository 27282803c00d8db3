// Start-up: INITIALIZE.
//
// INITIALIZE runs once, after the door program has set PROGNAME_S, PROGB_S,
// PROGVER_S and NODESTATE: it checks PROGB_S, prepares the local screen,
// reads the command line and the configuration file (channel #1 is left open
// after line 4), reads PCBOARD.SYS, PCBOARD.DAT and the caller's USERS record,
// opens the caller's line (and, with MORVANE_UTF8=auto, asks the caller's
// terminal whether it speaks UTF-8) and takes the node lock, and draws the
// start-up screen. It returns only after a complete start-up.
//
// A check that start-up makes itself prints its message on the local screen
// with the plain screen print and ends the run with exit code 16: nothing
// reaches the caller and no file is written. Failures of the file and port
// steps go to the failure trap under the step label of their group:
// label::kStartup set-up and configuration file, kDropFile PCBOARD.SYS,
// kBoardData PCBOARD.DAT, kUsersFile USERS, kPortAndLock port, node lock
// and the last steps.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// The whole start-up; returns only after a complete one. Reads: PROGNAME_S,
// PROGB_S, PROGVER_S, NODESTATE, the command line, the configuration file,
// PCBOARD.SYS, PCBOARD.DAT, the USERS file, the line settings. Sets: nearly
// every session variable (start values, the fixed texts, the caller, the
// board, the clock), PROGB_S (a dot appended), DOORPARMS_S (the command
// line's words after the configuration file), channel #1 (the configuration
// file, positioned after line 4), USEPUT (1 once the line is open),
// NODESTATE (kLockHeld when this run took the node lock).
void INITIALIZE(Session& s);

// The configuration file's lines from 5 on are the door's own: channel #1
// is left open after line 4 for them. The next of them into `line`; false
// at the end of the file or once the file is closed, `line` then as it was.
// A failure to read it is reported as the configuration file's (label
// kConfigFile, MV13) and ends the run. Reads and sets: channel #1, and what
// the failure trap sets.
bool read_configuration_line(Session& s, Bytes& line);
// Channel #1 closed: the door has read what it wants of its configuration
// file (the text display opens its files there). Sets: channel #1.
void close_configuration(Session& s);

}  // namespace morvane::toolkit
