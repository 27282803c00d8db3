// Doors written in C for the tests of the C interface (door_c_doors.c).
#pragma once

#include "morvane/door_c.h"

#ifdef __cplusplus
extern "C" {
#endif

// What a door did, noted as it went: its steps, joined by ", ".
struct door_log {
  const char* fault;  // for faulty_door: "menu", "number", "colour" or "letters"
  char text[512];
};

extern const struct mv_identity c_test_door;

// Keeps its game in GAME.DAT from the hook of the hang-up and says so from
// the hook of the end, asks the caller's name, and when the run has ended
// inside the ask goes on calling: a line, an ask, a key, a change of its
// file, a read of it, the close. Notes how many of those ended at once.
void keeps_calling(struct mv_door* door, void* data);

// Makes the fault its log names, then writes "Still here".
void faulty_door(struct mv_door* door, void* data);

#ifdef __cplusplus
}  // extern "C"
#endif
