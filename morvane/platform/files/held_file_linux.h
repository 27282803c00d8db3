// A file held by a live run on Linux: claimed, looked at, taken over, let go.
//
// The node-lock file is such a file (atomic_create_linux.h has the locks it
// carries). Whether its holder still runs is known by the holder's byte:
// locked while the holder lives, free once it has ended, however it ended
// (its last step, a signal, SIGKILL, a crash; on a folder several machines
// share, a machine gone, once the file server notices). A file whose holder
// has ended is taken over by the next claimant, of any node: exactly one of
// many claimants racing for it gets it, by the contents' write lock and then
// the holder's byte, and rewrites it with its own contents in place.
//
// A claimed file's removal is armed for the signal handlers
// (signal_removals_linux.h) in the same step as it is made or taken over,
// with the end signals held meanwhile, so no signal can end the run between
// the two and leave the file.
#pragma once

#include <string>

#include "morvane/platform/bytes.h"
#include "morvane/platform/files/atomic_create_linux.h"
#include "morvane/platform/files/files.h"

namespace morvane::platform {

struct HeldFile {
  int descriptor = -1;    // kept open for as long as the file is held
  int removal_slot = -1;  // its armed removal, or -1 (a path too long to arm)
};

struct HeldFileClaim {
  FileClaim claim;
  HeldFile held;  // when claim.outcome is kCreated or kTakenOver
};

// Claims the resolved `path` for this run (FileSystem::claim). Failure 70
// when another node is reading or writing it this moment; 75 when it was
// left by a run that has ended and this run may not write it.
HeldFileClaim claim_held_file(const std::string& path, BytesView contents,
                              LinkCall make_link = ::link);

// Takes the resolved `path` from the live run that holds it
// (FileSystem::supplant): when the file there still holds `seen`, a new file
// holding `contents`, held by this run, takes its place in one step
// (replace_held). kTakenOver with `seen`; kGone when the file has gone or
// changed since. Failure 75 when this run may not make the new file.
HeldFileClaim supplant_held_file(const std::string& path, BytesView contents, BytesView seen);

// Removes the held file at `path`, when that is still the file held (never
// one another node has put in its place), and lets go of it.
void release_held_file(const std::string& path, const HeldFile& held);

// Lets go of the held file and leaves it in place, disarmed, as a run that
// ends without its last step leaves it (for a file system object that goes
// before the program's end).
void abandon_held_file(const HeldFile& held);

}  // namespace morvane::platform
