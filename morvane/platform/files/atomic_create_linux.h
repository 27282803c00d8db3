// Creating a held file complete in one step on Linux.
//
// A held file is one a live run holds (the node-lock file): its holder keeps
// it open for the whole run with a write lock on one byte far beyond its
// contents, the holder's byte, which the kernel lets go of when the process
// ends however it ends (a file server: once it notices the machine gone). The
// contents themselves, the bytes before the holder's byte, are written under
// a write lock on them and read under a read lock, so a reader never sees
// them half written. Both ranges are record locks (record_locks_linux.h).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

// The holder's byte; the contents' locks cover the bytes before it.
inline constexpr off_t kHolderByte = off_t{1} << 30;

// The system's link(2), or a stand-in for tests.
using LinkCall = int (*)(const char* existing, const char* new_name);

// Creates the resolved `path` holding `contents`, already held: the contents
// go to a hidden temporary in the same folder, whose holder's byte is locked
// before link(2) gives it the name, so no other node ever sees the file half
// written or without its holder, and of two creators exactly one gets it,
// also on a network file system. The open descriptor, for the holder to keep;
// -1 when the name already exists.
//
// Where the file system refuses hard links (a FAT or SMB share without Unix
// extensions: EPERM, EOPNOTSUPP, ENOSYS), the name is created with O_EXCL,
// its holder's byte locked, and the contents written under their lock: still
// one creator alone. Another node may come between the create and the lock,
// find no holder and take the new file over; the creator then finds the
// holder's byte taken and gives the file up (-1) without removing it. A
// stray temporary, left by a run killed between its two steps, is removed by
// the next create in its folder once it is an hour old.
int create_held(const std::string& path, BytesView contents, LinkCall make_link = ::link);

// Puts a new file holding `contents`, already held, in the place of the file
// at the resolved `path` in one step: a hidden temporary made as above, then
// rename(2) over the name. Whoever holds the old file keeps it, no longer
// under that name. The open descriptor, for the holder to keep.
int replace_held(const std::string& path, BytesView contents);

}  // namespace morvane::platform
