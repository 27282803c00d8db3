// hello-door: the door run on Linux, as a board runs it
// ("hello-door HELLO.CFG" in the node's folder).
#include "hello.h"

int main(int argc, char** argv) {
  return morvane::toolkit::run_door_on_linux(argc, argv, "hello-door", hello_main);
}
