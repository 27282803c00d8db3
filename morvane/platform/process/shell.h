// The sysop's shell: a program run on the sysop's terminal while the door waits.
//
// run() hands the sysop's terminal to the program as it was before the door
// took it (its own screen, its own mode), runs the program interactively
// with no arguments, waits until the sysop leaves it, and takes the
// terminal back; the door's screen is drawn again in full at the next
// refresh. Meanwhile the caller's line stays open and nothing else of the
// door runs. A program that cannot be started raises the failure of the
// system's reason (53 not found, 75 no permission, ...) once the terminal
// is the door's again.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morvane::platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // Whether the one at the sysop's keys now (the node's own keyboard, or a
  // watcher: watch.h) may have a shell; one who may not is told so on the
  // status row instead.
  virtual bool may_run() { return true; }
  virtual void run(const std::string& program) = 0;
};

}  // namespace morvane::platform
