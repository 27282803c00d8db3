// HELLO, a door in C on the Morvane toolkit: it greets the caller, asks for a
// favourite word, shows the answer back and hands the caller back to the
// board.
#pragma once

#include <morvane/door_c.h>

#ifdef __cplusplus
extern "C" {
#endif

// Who the door is: its name and version (on the caller's screen, the status
// row and --version) and what it is (--help).
extern const struct mv_identity hello_identity;

// The door's flow after start-up; the farewell follows when it returns.
void hello(struct mv_door* door, void* data);

#ifdef __cplusplus
}  // extern "C"
#endif
