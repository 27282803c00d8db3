// Start-up: INITIALIZE and the caller-name split.
//
// INITIALIZE runs once, after the door program has set PROGNAME_S, PROGB_S,
// PROGVER_S and NODESTATE: it checks PROGB_S, prepares the local screen,
// reads the command line and the configuration file (channel #1 is left open
// after line 4), reads PCBOARD.SYS, PCBOARD.DAT and the caller's USERS record,
// opens the caller's line and takes the node lock, and draws the start-up
// screen. It returns only after a complete start-up; a failed check prints
// its message on the local screen and ends the run with exit code 16.
#pragma once

#include "toolkit/session.h"

namespace toolkit {

void INITIALIZE(Session& s);
// ANSWER_S in: a full name. Out: "First Last" capitalised; LASTNAME_S.
void NAME_SPLIT(Session& s);
// Prints a start-up message on the local screen and ends with exit code 16.
[[noreturn]] void startup_fail(Session& s, const Bytes& message);

}  // namespace toolkit
