// morvane-demo: the example door on Linux.
#include "examples/demo/demo.h"
#include "morvane/toolkit/door_main_linux.h"

int main(int argc, char** argv) {
  return morvane::run(argc, argv, morvane::demo::kIdentity, morvane::demo::demo_flow);
}
