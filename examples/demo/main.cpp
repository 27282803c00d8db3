// morvane-demo: the example door on Linux.
#include "morvane/examples/demo/demo.h"
#include "morvane/toolkit/door_main_linux.h"

int main(int argc, char** argv) {
  return toolkit::run_door_on_linux(argc, argv, "morvane-demo", demo::demo_main);
}
