// Drop files whose transport contradicts the recipe or what the board hands
// over: refused, with the recipe that fits.
//
// A caller the drop file calls local gets the sysop's keys and local screen
// on the door's terminal; a serial caller gets a serial device the door
// opens. Where the board plainly has the caller elsewhere, the drop file is
// wrong for this way of running the door, and taking it as it stands would
// put the caller at the sysop's keyboard (a root shell, F5 turned on) or
// leave the caller unserved:
// - a local caller (DOOR32.SYS comm type 0, DOOR.SYS COM0:) while the comm
//   handle, standard input or standard output is a socket: a caller's
//   connection;
// - a serial caller (comm type 1, COMn:) while its descriptor, standard
//   input or standard output is a socket;
// - with --socket (the socket recipes: the board hands the door the
//   caller's socket, named by the drop file), any drop file but DOOR32.SYS
//   comm type 2 whose handle is a socket here.
// None of these with --stdio: the caller is then on standard input and
// output whatever the drop file says, and the local side runs headless.
#pragma once

#include "adapter/board_drop_file.h"
#include "adapter/door_settings.h"

namespace morvane::adapter {

// DropFileError on line 1 (the comm type, or the port), saying what
// contradicts what and which recipe fits, for a drop file as above; nothing
// otherwise. `socket_recipe`: --socket was given.
void refuse_contradicting_transport(const BoardCaller& caller, const LineOptions& options,
                                    bool socket_recipe, const HandOver& hand_over);

}  // namespace morvane::adapter
