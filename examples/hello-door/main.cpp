// hello-door: the door run on Linux, as a board runs it
// ("hello-door HELLO.CFG" in the node's folder). morvane::run answers
// --help and --version from kHello, starts the door, runs hello and says
// goodbye when it returns.
#include "hello.h"

int main(int argc, char** argv) {
  return morvane::run(argc, argv, kHello, hello);
}
