// kravmsgs: the busy door on Linux.
#include "door/kravmsgs.h"
#include "toolkit/door_main_linux.h"

int main(int argc, char** argv) {
  return toolkit::run_door_on_linux(argc, argv, "kravmsgs", door::KRAVMSGS_MAIN);
}
