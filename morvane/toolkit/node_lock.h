// The node lock (INITIALIZE step 13, label::kPortAndLock): it keeps a door
// that must not run on two nodes at once from starting on a second node of
// a network board.
//
// The node-lock file, PROGB_S followed by "NET" in the current directory (the
// door's folder, which all the nodes share), holds three lines ended by
// CR LF: the date (MM-DD-YYYY) and time (HH:MM) the lock was taken and NODE_S
// of the node holding it. The run that holds it holds it for the whole run
// through the file layer's claim (files.h): the system knows whether that
// run still lives, on this machine or another sharing the folder.
//
// - No file: it is created complete in one step, so of several nodes
//   starting in the same moment exactly one creates it.
// - A file whose run has ended, however it ended (a lost carrier, a signal,
//   SIGKILL, a crash, a power loss): taken over by this run, whatever node
//   line 3 names; told on standard error.
// - A file held by a live run of another node (line 3): the caller is told
//   that the other node is using the door, and the door closes.
// - A file held by a live run of this same node (its previous caller's run,
//   still on its way out, or one the board started twice): this run goes on
//   at once. A new file of its own takes the name's place; the earlier run
//   keeps the file it had, under no name, so its end removes nothing of this
//   run's. Told on standard error.
// - A file short of its three lines (being made in place): a lock conflict,
//   retried, until the file is whole or free.
//
// The file goes at every end of the run that holds it: DOOR_EXIT, a lost
// carrier, SIGTERM, SIGINT or SIGHUP; a run that cannot remove it (SIGKILL)
// leaves one that the next run takes over.
//
// Reads: NODESTATE, NETWORK, PROGB_S, NODE_S. Sets: NODESTATE (kLockHeld
// while this run holds the lock; kOneNodeAtATime again when it is released
// or refused), TIMENOW_S, ERRMODE kRetryLocks and RETRIES 0 before each
// claim of the node-lock file.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Takes the node lock when NODESTATE is kOneNodeAtATime and NETWORK is 1;
// when another node holds it, tells the caller and closes the door (does
// not return).
void take_node_lock(Session& s);
// Removes the node-lock file this run holds (NODESTATE kLockHeld) and sets
// NODESTATE kOneNodeAtATime; a failure goes to the failure trap with label
// `step_label`.
void release_node_lock(Session& s, int step_label);
// The node-lock file's name: PROGB_S followed by "NET".
Bytes node_lock_name(const Session& s);

}  // namespace morvane::toolkit
