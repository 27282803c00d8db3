// A door session filled in the way start-up leaves it, for tests of the
// output, closing and failure routines without running INITIALIZE.
#pragma once

#include "morvane/testing/fake_machine.h"
#include "morvane/testing/screen_reader.h"
#include "morvane/toolkit/session.h"

namespace morvane::testing_support {

struct CallerSetup {
  bool local = false;     // LOCALMODE: the caller sits at the console
  bool graphics = true;   // GRAPHICS: the caller takes ANSI colour
  bool screen_on = true;  // SCREENON: the local display shows the session
};

// The screen's text with the empty rows at its end left out, as the testing
// kit's reader gives it.
inline std::string screen_text(const platform::VirtualScreen& screen) {
  return morvane::testing::ScreenReader(screen).text();
}

// The caller's window, rows 1 to 23, as text with the empty rows at its end
// left out.
inline std::string window_text(const platform::VirtualScreen& screen) {
  return morvane::testing::ScreenReader(screen).rows(1, 23);
}

// Sets the session as a successful start-up would: start-up's start values
// and fixed texts, a caller on COM1 with the line open (unless local), the
// local screen cleared, cursor at the top left.
void fill_session(toolkit::Session& s, morvane::testing::FakeMachine& machine,
                  CallerSetup setup = {});

// Marks the default look (FORECOLOR 3, BACKCOLOR 0, BOLD 1, BLINK 0) as the
// one last sent, so the next line in that look carries no colour sequence.
void default_look_sent(toolkit::Session& s);

}  // namespace morvane::testing_support
