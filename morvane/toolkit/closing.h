// Closing: DOOR_CLOSE, the normal end of a run.
//
// The farewell with its dot animation, plain colours, the PCBOARD.SYS
// write-back when start-up read it, then DOOR_EXIT (exit.h). It does not
// return.
#pragma once

#include "morvane/toolkit/exit.h"
#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// The closing sequence; ends the run with exit code 0. Reads: PROGNAME_S,
// FIRSTNAME_S, BBSNAME_S, BBSTYPE_S, SYSREAD, the clock (SECSNOW), the
// last dot's time of an earlier pass, and what OUT_PUT, the write-back and
// DOOR_EXIT read. Sets: TABCOL, FORECOLOR, BOLD, OUTTEXT_S, the last dot's
// time, CURROW/CURCOL/CURPAGE, and what OUT_PUT, the write-back
// (PCBOARD.SYS) and DOOR_EXIT set; closes channel #2.
[[noreturn]] void DOOR_CLOSE(Session& s);

}  // namespace morvane::toolkit
