// The door's flow, written with the door interface: each call sets the
// session variables its routine reads, calls the routine and hands back what
// it set. Every line still goes out through OUT_PUT and the answer comes in
// through IN_PUT, so the sysop's keys, the status rows, the time limits and
// the chat all work here as in any door.
#include "hello.h"

// Any number of nodes at once: no node lock (an Identity takes it unless told).
const morvane::Identity kHello{.name = "Hello Door",
                               .short_name = "HELLO",
                               .version = "1.0",
                               .one_node_at_a_time = false,
                               .about = "greets the caller and asks for a favourite word."};

void hello(morvane::Door& door) {
  door.clear();
  door.line("Hello, " + door.caller().full_name() + "!", morvane::Colour::cyan);
  door.line();
  const morvane::Bytes word = door.ask("Your favourite word? ", morvane::Letters::as_typed);
  door.line("You said \"" + word + "\". A fine word.", morvane::Colour::green);
}
