// Start-up: INITIALIZE.
//
// INITIALIZE runs once, after the door program has set PROGNAME_S, PROGB_S,
// PROGVER_S and NODESTATE: it checks PROGB_S, prepares the local screen,
// reads the command line and the configuration file (channel #1 is left open
// after line 4), reads PCBOARD.SYS, PCBOARD.DAT and the caller's USERS record,
// opens the caller's line and takes the node lock, and draws the start-up
// screen. It returns only after a complete start-up.
//
// A check that start-up makes itself prints its message on the local screen
// with the plain screen print and ends the run with exit code 16 (startup_fail,
// exit.h): nothing reaches the caller and no file is written. Failures of the file and port
// steps go to the failure trap under the step label of their group:
// 60040 set-up and configuration file, 60043 PCBOARD.SYS, 60044 PCBOARD.DAT,
// 60080 USERS, 60046 port, node lock and the last steps.
#pragma once

#include "morvane/toolkit/session.h"

namespace toolkit {

void INITIALIZE(Session& s);

// INITIALIZE step 4: the session's start values and fixed texts.
void set_start_values(Session& s);
// INITIALIZE step 15: a chat-minutes field above 1440 minutes shows MV26
// and closes the door.
void check_chat_time(Session& s);

}  // namespace toolkit
