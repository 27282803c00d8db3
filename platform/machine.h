// The PC the door runs on: one bundle of the platform services.
//
// The toolkit reaches the screen, console, keyboard, caller's line, clock,
// process, files, the one event wait, the shell, the speaker and the
// watchers' side (watch.h) only through this bundle, chosen at
// the edge: main() builds it from the Linux implementations, tests from the
// fakes.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/event_wait.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "platform/watch.h"

namespace platform {

struct Machine {
  VirtualScreen& screen;
  Console& console;
  Keyboard& keyboard;
  Line& line;
  Clock& clock;
  Process& process;
  FileSystem& files;
  EventWait& wait;
  Shell& shell;
  Speaker& speaker;
  Watch& watch;
};

}  // namespace platform
