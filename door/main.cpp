// kravmsgs: the busy door on Linux.
#include "morvane/door/kravmsgs.h"
#include "morvane/toolkit/door_main_linux.h"

int main(int argc, char** argv) {
  return toolkit::run_door_on_linux(argc, argv, "kravmsgs", door::kravmsgs_main);
}
