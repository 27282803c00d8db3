// The PC the door runs on: one bundle of the platform services.
//
// The toolkit reaches the screen, console, keyboard, caller's line, clock,
// process and files only through this bundle, chosen at the edge: main()
// builds it from the Linux implementations, tests from the fakes.
//
// wait_for_event() is the one wait of every waiting loop: it sleeps until a
// local key, a byte from the line, or the next change of the clock's second,
// whichever comes first. A loop calls it once per turn that found nothing to
// do, so an idle node costs no CPU.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/process.h"
#include "platform/video.h"

namespace platform {

class EventWait {
 public:
  virtual ~EventWait() = default;
  virtual void wait_for_event() = 0;
};

// Tests: a wait moves the fake clock to its next second at once.
class FakeWait : public EventWait {
 public:
  explicit FakeWait(FakeClock& clock) : clock_(clock) {}
  void wait_for_event() override {
    ++waits_;
    clock_.advance_to_next_second();
  }
  int waits() const { return waits_; }

 private:
  FakeClock& clock_;
  int waits_ = 0;
};

struct Machine {
  VirtualScreen& screen;
  Console& console;
  Keyboard& keyboard;
  Line& line;
  Clock& clock;
  Process& process;
  FileSystem& files;
  EventWait& wait;
};

}  // namespace platform
