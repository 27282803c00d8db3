// The two ends of a run that bypass the closing sequence.
//
// DOOR_EXIT: the error-log entry when a failure is current, the line released
// with DTR kept up, the carrier notice, the node-lock file removed, exit code
// 0. DOOR_CLOSE (closing.h) ends in it; the failure trap calls it directly for
// the failures that end the run at once.
//
// startup_fail: a start-up check refused the run. Its message goes to the
// local screen with the plain screen print and the run ends with exit code
// 16: nothing reaches the caller and no file is written.
//
// Reads: ERR, ERL, ERRMODE, RETRIES (negative: a failure of the door
// program's own main module), failure_logged, PROGNAME_S, MCRPORT, MSRPORT,
// LOCALMODE, BBSNAME_S, NODESTATE, PROGB_S. Sets: door_exit_entries,
// WORKNAME_S, TIMENOW_S, failure_logged, ABORTED, USEPUT, FORECOLOR,
// BACKCOLOR, LOCALTEXT_S; releases the line (#3), closes #2 to write the log
// and #1 on a clean end.
#pragma once

#include "toolkit/session.h"

namespace toolkit {

[[noreturn]] void DOOR_EXIT(Session& s);
// Prints a start-up message on the local screen and ends with exit code 16.
[[noreturn]] void startup_fail(Session& s, const Bytes& message);

}  // namespace toolkit
