// Closing and exit.
//
// DOOR_CLOSE: the farewell with its dot animation, plain colours, the
// PCBOARD.SYS write-back, then DOOR_EXIT. DOOR_EXIT: the error-log entry when
// a failure is current, the line released with DTR kept up, the carrier
// notice, the node-lock file removed, exit code 0. Neither returns.
#pragma once

#include "toolkit/session.h"

namespace toolkit {

[[noreturn]] void DOOR_CLOSE(Session& s);
[[noreturn]] void DOOR_EXIT(Session& s);

}  // namespace toolkit
