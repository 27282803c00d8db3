// The door's flow, written with the door interface in C: each call sets the
// session variables its routine reads, calls the routine and hands back what
// it set, so the sysop's keys, the status rows, the time limits and the chat
// all work here as in any door. A call that finds the run ended (the caller
// gone, the time up) returns MV_ENDED, and so does every call after it.
#include "hello.h"

#include <stdio.h>

// Any number of nodes at once: no node lock (an identity takes it unless told).
const struct mv_identity hello_identity = {
    .name = "Hello C Door",
    .short_name = "HELLOC",
    .version = "1.0",
    .any_number_of_nodes = 1,
    .about = "greets the caller and asks for a favourite word.",
};

void hello(struct mv_door* door, void* data) {
  struct mv_answer how = MV_ANSWER_DEFAULT;
  char word[21];  // at most 20 characters, and the NUL
  char line[80];
  (void)data;
  mv_clear(door);
  snprintf(line, sizeof line, "Hello, %s!", mv_caller_full_name(door));
  mv_line(door, line, MV_CYAN);
  mv_line(door, "", MV_YELLOW);
  how.max_length = 20;
  how.letters = MV_AS_TYPED;
  if (mv_ask(door, "Your favourite word? ", &how, word, sizeof word) == MV_ENDED) return;
  snprintf(line, sizeof line, "You said \"%s\". A fine word.", word);
  mv_line(door, line, MV_GREEN);
}
