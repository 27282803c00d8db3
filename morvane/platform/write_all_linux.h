// Writing a whole text to a descriptor that is no caller's line (a file,
// standard output or error that is no terminal). The sysop's terminal is
// written within a bound instead (write_within(), terminal_restore_linux.h):
// one that stops reading must never hold the run up.
#pragma once

#include "morvane/platform/bytes.h"

namespace morvane::platform {

// Writes every byte in order, over interrupted and partial writes; on a
// descriptor that someone else left non-blocking it sleeps in poll() until
// more is taken. False when the descriptor takes no more (closed, gone, an
// error); what went out before stays out.
bool write_all(int fd, BytesView bytes);

}  // namespace morvane::platform
