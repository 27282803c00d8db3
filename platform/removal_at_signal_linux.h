// The file a signal that ends the run removes: the node-lock file this run
// holds, so that a door the board gives up on (SIGTERM, SIGINT) does not keep
// the door locked on every other node.
//
// The path is copied in advance into static storage; remove_at_signal() is
// async-signal-safe (one unlink() of a path set aside beforehand), so the
// handlers of signals_linux call it. A path is armed complete before its flag
// is raised, with a signal fence in between, as the terminal restore record
// does.
#pragma once

#include <string>

namespace platform {

// Arms `path` (made absolute: the handler must not depend on the current
// directory); false when it is too long to keep.
bool arm_removal_at_signal(const std::string& path);
// Disarms it when `path` is the one armed (the run removes the file itself, or
// it turned out to be another node's).
void disarm_removal_at_signal(const std::string& path);
// Removes the armed file once. Async-signal-safe.
void remove_at_signal() noexcept;

}  // namespace platform
