// Everything an ordinary door includes: the door interface
// (door_interface.h) with the caller's facts (caller.h) and the door's
// shared files (door_files.h), the entry point morvane::run() (the door
// program's main() on Linux), the session record and every routine a door
// calls, the failure trap and its step labels, the sysop's scan codes.
// docs/writing-a-door.md is the guide.
//
//   #include <morvane/door.h>
//
//   const morvane::Identity kHello{.name = "Hello", .short_name = "HELLO", .version = "1.0"};
//   void hello(morvane::Door& door) {
//     door.line("Hello, " + door.caller().full_name() + "!", morvane::Colour::cyan);
//     ...
//   }
//   int main(int argc, char** argv) { return morvane::run(argc, argv, kHello, hello); }
//
// The same door the long way sets the session variables and calls the
// routines: s.PROGNAME_S = "Hello"; ...; morvane::toolkit::INITIALIZE(s); and so on.
#pragma once

#include "morvane/prim/date.h"
#include "morvane/prim/highlight.h"
#include "morvane/prim/keys.h"
#include "morvane/prim/screen.h"
#include "morvane/prim/system.h"
#include "morvane/prim/text.h"
#include "morvane/toolkit/caller.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/char_in.h"
#include "morvane/toolkit/chat.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/date_check.h"
#include "morvane/toolkit/door_files.h"
#include "morvane/toolkit/door_interface.h"
#include "morvane/toolkit/door_main_linux.h"
#include "morvane/toolkit/exit.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/input.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/music.h"
#include "morvane/toolkit/name_split.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/prompt.h"
#include "morvane/toolkit/session.h"
#include "morvane/toolkit/startup.h"
#include "morvane/toolkit/sysop_keys.h"
#include "morvane/toolkit/text_display.h"
#include "morvane/toolkit/time_limits.h"
#include "morvane/toolkit/wait.h"
