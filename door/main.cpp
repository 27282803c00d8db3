// kravmsgs: the busy door on Linux.
#include "door/kravmsgs.h"
#include "morvane/toolkit/door_main_linux.h"

int main(int argc, char** argv) {
  return morvane::run(argc, argv, morvane::door::kIdentity,
                      [](morvane::Door& door) { morvane::door::kravmsgs_notice(door.session()); });
}
