// HELLO, a door of its own on the Morvane toolkit: it greets the caller,
// asks for a favourite word, shows the answer back and hands the caller back
// to the board.
#pragma once

#include <morvane/door.h>

// Who the door is: its name and version (on the caller's screen, the status
// row and --version) and what it is (--help).
extern const morvane::Identity kHello;

// The door's flow after start-up; the farewell follows when it returns.
void hello(morvane::Door& door);
