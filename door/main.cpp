// kravmsgs: the busy door on Linux.
#include "door/kravmsgs.h"
#include "morvane/toolkit/door_main_linux.h"

int main(int argc, char** argv) {
  return morvane::toolkit::run_door_on_linux(argc, argv, "kravmsgs", morvane::door::kravmsgs_main);
}
