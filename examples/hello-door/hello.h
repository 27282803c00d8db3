// HELLO, a door of its own on the Morvane toolkit: it greets the caller,
// asks for a favourite word, shows the answer back and hands the caller back
// to the board.
#pragma once

#include <morvane/door.h>

// The door's main flow over a session; ends the run (never returns).
[[noreturn]] void hello_main(morvane::toolkit::Session& s);
