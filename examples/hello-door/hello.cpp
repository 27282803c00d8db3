// The door's flow, written with the door interface: each call sets the
// session variables its routine reads, calls the routine and hands back what
// it set. Every line still goes out through OUT_PUT and the answer comes in
// through IN_PUT, so the sysop's keys, the status rows, the time limits and
// the chat all work here as in any door.
#include "hello.h"

void hello_main(morvane::toolkit::Session& s) {
  morvane::Door door(s);
  // Any number of nodes at once: no node lock (an Identity takes it unless told).
  door.start(
      {.name = "Hello Door", .short_name = "HELLO", .version = "1.0", .one_node_at_a_time = false});
  door.close_configuration();  // HELLO.CFG has no lines of the door's own

  door.clear();
  door.line("Hello, " + s.FULLNAME_S + "!", morvane::cyan);
  door.line();
  const morvane::Bytes word = door.ask("Your favourite word? ", morvane::Letters::as_typed);
  door.line("You said \"" + word + "\". A fine word.", morvane::green);
  door.close();
}
