// Doors written in C for the tests of the C interface. This file is compiled
// without unwind tables: an exception that reached one of its frames would
// end the test program at once (std::terminate), so each test that runs
// these doors also shows that none ever does.
#include "tests/unit/door_c_doors.h"

#include <stdio.h>
#include <string.h>

const struct mv_identity c_test_door = {"C Door", "CDOOR", "1.0", 0, "a door in C"};

// Appends at the text's NUL, so the log must start out zeroed. A step that no longer fits is cut
// at the end of `text` and the result stays terminated. "ended" followed by "saved" reads "ended,
// saved".
static void note(struct door_log* log, const char* step) {
  const size_t used = strlen(log->text);
  snprintf(log->text + used, sizeof log->text - used, "%s%s", used > 0 ? ", " : "", step);
}

static void save_game(struct mv_door* door, struct mv_bytes* bytes, void* data) {
  (void)door;
  (void)data;
  mv_bytes_append(bytes, "SAVED\r\n", 7);
}

static void hang_up_hook(struct mv_door* door, void* data) {
  struct door_log* log = data;
  note(log, "hang-up");
  // The change goes through the same call that gives MV_ENDED in the door's own code after the
  // end; inside this hook it can still give 0, and only then is "saved" noted.
  if (mv_change_file(door, "GAME.DAT", 100, save_game, NULL) == 0) note(log, "saved");
}

static void end_hook(struct mv_door* door, void* data) {
  struct door_log* log = data;
  note(log, "end");
  // With the caller gone the line cannot be sent and gives MV_ENDED, which adds a step to the log.
  if (mv_line(door, "Your game is saved.", MV_GREEN) == MV_ENDED) note(log, "its line ended it");
}

void keeps_calling(struct mv_door* door, void* data) {
  struct door_log* log = data;
  char name[30];
  char count[40];
  int ended = 0;
  mv_on_hang_up(door, hang_up_hook, log);
  mv_on_end(door, end_hook, log);
  // Any other result is an answer, so the door returns and leaves the rest to the hook of the end.
  if (mv_ask(door, "Your name? ", NULL, name, sizeof name) != MV_ENDED) {
    note(log, "asked");
    return;
  }
  note(log, "ended");
  // Each comparison adds 1 or 0, so 7 means that no call went on. The ask must also leave an empty
  // string in `name`.
  ended += mv_line(door, "Still here", MV_WHITE) == MV_ENDED;
  ended += mv_ask(door, "Still here? ", NULL, name, sizeof name) == MV_ENDED && name[0] == '\0';
  ended += mv_key(door, "Still here (Y,N)? ", "YN", MV_YELLOW) == MV_ENDED;
  ended += mv_change_file(door, "GAME.DAT", 100, save_game, NULL) == MV_ENDED;
  // This call gives a pointer, so the end shows as NULL instead of MV_ENDED.
  ended += mv_read_file(door, "GAME.DAT", 100, NULL) == NULL;
  ended += mv_close(door) == MV_ENDED;
  ended += mv_ended(door) == 1;
  snprintf(count, sizeof count, "%d of 7 ended at once", ended);
  note(log, count);
}

void faulty_door(struct mv_door* door, void* data) {
  struct door_log* log = data;
  const char* no_key[] = {"A line, no key"};
  struct mv_answer how = MV_ANSWER_DEFAULT;
  char answer[10];
  int number = 0;
  int got = 0;
  if (strcmp(log->fault, "menu") == 0) {
    got = mv_menu(door, no_key, 1, "Choice? ", NULL);
  } else if (strcmp(log->fault, "number") == 0) {
    // The lowest number, 10, is above the highest, 1, so no answer could fit the range.
    got = mv_number(door, "Guess? ", 10, 1, MV_YELLOW, &number);
  } else if (strcmp(log->fault, "colour") == 0) {
    // C takes a cast of any integer to an enum, so a value that names no colour reaches the call.
    got = mv_line(door, "In no colour", (enum mv_colour)42);
  } else {
    how.letters = (enum mv_letters)7;
    got = mv_ask(door, "Word? ", &how, answer, sizeof answer);
  }
  if (got == MV_ENDED) note(log, "the fault ended it");
  if (mv_line(door, "Still here", MV_WHITE) == MV_ENDED) note(log, "then a line ended at once");
}
