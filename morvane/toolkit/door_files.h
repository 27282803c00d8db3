// A door's own files that several nodes share: a high-score table, a player
// file, a list of messages.
//
// Each call opens the file on channel #2 for its one step, takes the file
// layer's whole-file lock (a read lock to read, a write lock to change),
// does its work and lets go, so no node ever sees another's change half made
// and no change is lost to another's at the same moment. A lock another
// node holds is waited out as the board's own shared files are: ERRMODE
// kRetryLocks and RETRIES 0 right before the lock, so the failure trap
// repeats the conflict up to 75 times, each after a pause of a tenth of a
// second counted on the whole-second clock (so up to a second, the sysop's
// keys served meanwhile): a lock held for more than about a minute is
// reported, "MV23: File Lock Error", and the run ends through DOOR_CLOSE. Any other failure (a disk
// full, a folder the door may not write) is reported under `step_label`,
// the door's own label for the step (below 60000; 61000 to 61500 for a
// high-score routine, whose report names it, MV21), and ends the run. A
// file that does not exist reads as empty and is made by the first change.
// ERRMODE is kNone after each call.
#pragma once

#include <cstdint>
#include <functional>

#include "morvane/platform/bytes.h"
#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// The whole file, read under a read lock; "" when it does not exist.
// Reads: NETWORK. Sets: ERRMODE (kNone after), RETRIES, channel #2 (opened
// and closed), and what the failure trap sets.
Bytes read_shared_file(Session& s, const Bytes& name, int step_label);
// The whole file read, handed to `change` and written back whole, under one
// write lock. Reads and sets what read_shared_file does; the file is made
// when missing.
void change_shared_file(Session& s, const Bytes& name, int step_label,
                        const std::function<void(Bytes&)>& change);
// Record `number` (from 1) of `record_length` bytes, under a read lock; a
// record at or beyond the end of the file (or in no file) comes back as
// NUL bytes. Reads and sets what read_shared_file does.
Bytes read_shared_record(Session& s, const Bytes& name, int record_length, std::int64_t number,
                         int step_label);
// The record read, handed to `change` and written back as one record (cut
// or padded with NUL bytes to the record length), under one write lock.
// Reads and sets what read_shared_file does; the file is made when missing.
void change_shared_record(Session& s, const Bytes& name, int record_length, std::int64_t number,
                          int step_label, const std::function<void(Bytes&)>& change);

}  // namespace morvane::toolkit
