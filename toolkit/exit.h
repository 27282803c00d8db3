// The two ends of a run that bypass the closing sequence.
//
// DOOR_EXIT: the error-log entry when a failure is current, the line released
// with DTR kept up, the carrier notice, the node-lock file removed, exit code
// 0. DOOR_CLOSE (closing.h) ends in it; the failure trap calls it directly for
// the failures that end the run at once.
//
// startup_fail: a start-up check refused the run. Its message goes to the
// local screen with the plain screen print and the run ends with exit code
// 16: nothing reaches the caller and no file is written. Beside the system's
// own words, one line on standard error says why in plain terms: the file and
// the system's error text where a file is missing.
#pragma once

#include <string>

#include "morvane/toolkit/session.h"

namespace toolkit {

// Ends the run with exit code 0, without the farewell or the PCBOARD.SYS
// write-back (DOOR_CLOSE does those first). Reads: ERR, ERL, ERRMODE,
// RETRIES (negative: a failure of the door program's own main module, with
// ERRMODE above 0, is logged as a "Main Module Error"), failure_logged,
// PROGNAME_S, MCRPORT, MSRPORT, LOCALMODE, BBSNAME_S, NODESTATE, PROGB_S.
// Sets: door_exit_entries, WORKNAME_S, TIMENOW_S, failure_logged, ABORTED,
// USEPUT, FORECOLOR, BACKCOLOR, LOCALTEXT_S; releases the line (#3), closes
// #2 to write the log and #1 on a clean end; removes the node-lock file
// when NODESTATE is 2.
[[noreturn]] void DOOR_EXIT(Session& s);
// Prints a start-up message on the local screen, tells `why` on standard
// error and ends with exit code 16. Reads and sets nothing of the session
// but the local screen.
[[noreturn]] void startup_fail(Session& s, const Bytes& message, const std::string& why);
// The same for a file that a start-up check did not find: `why` is the file
// system's reason ("KRAVMSGS.CFG: No such file or directory"). Reads and
// sets nothing of the session but the local screen.
[[noreturn]] void startup_fail_missing(Session& s, const Bytes& message, const Bytes& name);
// A text read from a board file, in double quotes, each byte as the PC's
// screen shows it (in UTF-8), for a line on standard error: no byte of it can
// act on the sysop's terminal.
std::string quoted_as_shown(platform::BytesView text);

}  // namespace toolkit
