// A door's whole session on fakes; see the header.
#include "morvane/testing/door_rig.h"

#include <string>

namespace morvane::testing {

void DoorRig::caller_types(double seconds, std::string_view bytes) {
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

int DoorRig::run(const std::function<void(toolkit::Session&)>& door) {
  board.write(machine.dir);
  std::string tail = " " + board.config_name;
  for (const std::string& word : words) tail += " " + word;
  machine.process.tail = tail;
  return exit_code_of([&] { door(session); });
}

}  // namespace morvane::testing
