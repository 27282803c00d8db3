// Whether the run may take a terminal: never from the background.
//
// A terminal that is the run's controlling terminal belongs, for reading and
// for changing its mode, to its foreground process group; a process in
// another group that reads it is stopped by SIGTTIN, one that changes its
// mode (or writes to it under TOSTOP) by SIGTTOU. A door started in the
// background of a terminal (`door &` at a shell) therefore takes neither its
// keyboard nor its screen and runs headless. A terminal that is not the
// run's controlling terminal (handed down by a board that started the door
// in a session of its own) has no foreground for this run and may be taken.
#pragma once

namespace morvane::platform {

// fd is a terminal, and the run is in its foreground process group or it is
// not the run's controlling terminal.
bool may_take_terminal(int fd);

}  // namespace morvane::platform
