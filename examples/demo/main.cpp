// morvane-demo: the example door on Linux.
#include "examples/demo/demo.h"
#include "morvane/toolkit/door_main_linux.h"

int main(int argc, char** argv) {
  return morvane::toolkit::run_door_on_linux(argc, argv, "morvane-demo", morvane::demo::demo_main);
}
