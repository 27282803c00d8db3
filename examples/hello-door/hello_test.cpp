// The door's whole session on the testing kit's fakes, in milliseconds: a
// caller on COM1 answers the question; the caller's screen, the local
// screen and PCBOARD.SYS are looked at afterwards. Any test framework will
// do; this one needs none.
#include "hello.h"

#include <morvane/testing/door_rig.h>

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "hello_test: not so: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  using morvane::testing::CellLook;
  morvane::testing::DoorRig rig;
  rig.board.config_name = "HELLO.CFG";
  rig.board.remote_caller();
  rig.caller_types(1.5, "Zanzibar\r");  // 1.5 seconds into the run
  check(rig.run(kHello, hello) == 0, "the door ends with exit code 0");

  const morvane::testing::CallerScreen caller(rig.caller_bytes());
  const int hello = caller.row_of("Hello, John Smith!");
  check(hello > 0, "the caller is greeted by name");
  check(caller.look(hello, 1) == CellLook{.fore = 6, .bold = true}, "in bright cyan");
  check(caller.row_of("Your favourite word? Zanzibar") == hello + 2, "the question, answered");
  check(caller.shows("You said \"Zanzibar\". A fine word."), "the answer shown back");
  check(caller.shows("Returning to Morvane Test Board."), "the farewell");

  const morvane::testing::ScreenReader local = rig.local_screen();
  check(local.row(hello) == caller.row(hello), "the sysop sees what the caller sees");
  check(local.row(24).find("Hello Door") != std::string::npos, "the door on the status row");

  check(rig.file("PCBOARD.SYS") == rig.board.drop.encode(), "PCBOARD.SYS as the board wrote it");
  check(!rig.has_file("MORVANE.ERR"), "no failure logged");
  return failures == 0 ? 0 : 1;
}
