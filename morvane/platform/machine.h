// The PC the door runs on: one bundle of the platform services.
//
// The toolkit reaches the screen, console, keyboard, caller's line, clock,
// process, files, the one event wait, the shell, the speaker and the
// watchers' side (watch.h) only through this bundle, chosen at
// the edge: main() builds it from the Linux implementations, tests from the
// fakes.
#pragma once

#include "morvane/platform/clock.h"
#include "morvane/platform/console/console.h"
#include "morvane/platform/console/video.h"
#include "morvane/platform/event_wait.h"
#include "morvane/platform/files/files.h"
#include "morvane/platform/keyboard/keyboard.h"
#include "morvane/platform/lines/line.h"
#include "morvane/platform/process/process.h"
#include "morvane/platform/process/shell.h"
#include "morvane/platform/speaker.h"
#include "morvane/platform/watch/watch.h"

namespace morvane::platform {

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

}  // namespace morvane::platform
