// hello-c-door: the door run on Linux, as a board runs it
// ("hello-c-door HELLO.CFG" in the node's folder). mv_run answers --help and
// --version from hello_identity, starts the door, runs hello and says
// goodbye when it returns.
#include "hello.h"

int main(int argc, char** argv) {
  return mv_run(argc, argv, &hello_identity, hello, NULL);
}
