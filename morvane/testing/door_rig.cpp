// A door's whole session on fakes; see the header.
#include "morvane/testing/door_rig.h"

#include <string>

#include "morvane/toolkit/session_state.h"

namespace morvane::testing {

void DoorRig::caller_types(double seconds, std::string_view bytes) {
  // The bytes are copied into the action, which runs later in the timeline, when the view given
  // here may no longer be valid.
  at(seconds, [this, typed = std::string(bytes)] { machine.line.type(typed); });
}

void DoorRig::sysop_types(double seconds, std::string_view keys) {
  at(seconds, [this, typed = std::string(keys)] { machine.keyboard.type(typed); });
}

void DoorRig::sysop_presses(double seconds, int scan_code) {
  at(seconds, [this, scan_code] { machine.keyboard.press_extended(scan_code); });
}

void DoorRig::caller_hangs_up(double seconds) {
  at(seconds, [this] { machine.line.set_carrier(false); });
}

// The tail starts with a space and puts one before each word: a configuration name X with the
// words A and B gives " X A B".
void DoorRig::write_board() {
  board.write(machine.dir);
  std::string tail = " " + board.config_name;
  for (const std::string& word : words) tail += " " + word;
  machine.process.tail = tail;
}

int DoorRig::run(const Identity& who, const std::function<void(Door&)>& door) {
  write_board();
  // The check comes after the exit code is taken, so an unexpected cut-off throws CutOff and the
  // code is not returned.
  const int code = exit_code_of([&] { run_door(session, who, door); });
  report_cut_off();
  return code;
}

int DoorRig::run(const std::function<void(toolkit::Session&)>& door) {
  write_board();
  const int code = exit_code_of([&] { door(session); });
  report_cut_off();
  return code;
}

CutOffKind DoorRig::cut_off() const {
  // The session keeps its state after the door has ended, which is why the reason can still be
  // read here after run().
  switch (session.state().cut_off_by) {
    case toolkit::SessionState::CutOff::inactivity: return CutOffKind::inactivity;
    case toolkit::SessionState::CutOff::time_limit: return CutOffKind::time_limit;
    case toolkit::SessionState::CutOff::none: break;
  }
  return CutOffKind::none;
}

void DoorRig::report_cut_off() {
  const CutOffKind kind = cut_off();
  // With expect_cut_off set the run counts as normal; the reason stays readable through cut_off().
  if (kind == CutOffKind::none || expect_cut_off) return;
  const std::string how = kind == CutOffKind::inactivity
                              ? "the inactivity cut-off (five minutes without a key)"
                              : "the time limit (the caller's time used up)";
  throw CutOff(kind, "the run was cut short by " + how + " at " + std::to_string(seconds()) +
                         " s; a test that means it sets expect_cut_off");
}

// All bytes sent so far are replayed on a new screen. Two clears, each of a screen with text, give
// three shots, the last being the screen as it stands.
std::vector<ScreenShot> DoorRig::caller_screens() const {
  const CallerScreen caller = caller_screen();
  std::vector<ScreenShot> screens = caller.cleared();
  screens.push_back(caller.shot());
  return screens;
}

void DoorRig::keep_screens_at(double seconds) {
  // The caller's screen is rebuilt from the bytes sent up to this moment, so later output does not
  // alter it. The time stored is the one asked for, not a reading of the clock.
  at(seconds, [this, seconds] {
    const CallerScreen caller = caller_screen();
    moments_.push_back({seconds, caller.shot(), ScreenShot(machine.screen)});
  });
}

}  // namespace morvane::testing
