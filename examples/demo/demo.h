// MORVDEMO, the example door: what a door program built on the toolkit
// looks like. It shows a menu and acts on the caller's choice: bulletins,
// today's date, a tune, a question, and back to the board.
#pragma once

#include "morvane/toolkit/door_interface.h"

namespace morvane::demo {

// Who the example door is: Morvane Demo 1.0, one node at a time.
extern const Identity kIdentity;

// The door's flow after start-up: the menu and the caller's choices, until
// the caller quits (morvane::run() then says goodbye).
void demo_flow(Door& door);

}  // namespace morvane::demo
