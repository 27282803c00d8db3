// The two ends of a run that bypass the closing sequence.
//
// DOOR_EXIT: the error-log entry when a failure is current, the line released
// with DTR kept up, the carrier notice, the node-lock file removed, exit code
// 0. DOOR_CLOSE (closing.h) ends in it; the failure trap calls it directly for
// the failures that end the run at once.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Ends the run with exit code 0, without the farewell or the PCBOARD.SYS
// write-back (DOOR_CLOSE does those first). Reads: ERR, ERL, ERRMODE,
// RETRIES (negative: a failure of the door program's own main module, with
// ERRMODE above 0, is logged as a "Main Module Error"), PROGNAME_S, MCRPORT,
// MSRPORT, LOCALMODE, BBSNAME_S, NODESTATE, PROGB_S. Sets: WORKNAME_S,
// TIMENOW_S, ABORTED, USEPUT, FORECOLOR, BACKCOLOR, LOCALTEXT_S; releases
// the line (#3), closes #2 to write the log and #1 on a clean end; removes
// the node-lock file when NODESTATE is kLockHeld. A failure is logged once,
// however often the run passes here.
[[noreturn]] void DOOR_EXIT(Session& s);

}  // namespace morvane::toolkit
