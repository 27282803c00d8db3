// MORVDEMO, the example door: what a door program built on the toolkit
// looks like. It shows a menu and acts on the caller's choice: bulletins,
// today's date, a tune, a question, and back to the board.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::demo {

// The door's main flow over a session; ends the run (never returns).
[[noreturn]] void demo_main(toolkit::Session& s);

}  // namespace morvane::demo
