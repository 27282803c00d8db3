// Record locks on Linux: on the whole file, or on a range of its bytes.
//
// Open-file-description locks (F_OFD_SETLK), which belong to the open file
// rather than to the process, so two opens conflict even in one process, and
// which network file systems carry between machines. On a kernel without
// them the process-owned F_SETLK lock is used instead. Either way the kernel
// lets go of a lock when the last descriptor of its open file closes, and so
// when the process ends however it ends; a file server lets go of the locks
// of a machine that is gone once it notices (its lease runs out).
#pragma once

#include <sys/types.h>

#include <string>

namespace morvane::platform {

// Sets (F_RDLCK, F_WRLCK) or clears (F_UNLCK) the lock on the whole of the
// open file, however long it grows, without waiting; failure 70 when another
// holder conflicts. With `wait` it waits for a conflicting holder to let go
// instead (for a holder that keeps it only for one read).
void set_whole_file_lock(int descriptor, short type, const std::string& path, bool wait = false);

// The same for the `length` bytes from `start` (0: to the end, however long
// the file grows); the range may lie beyond the end of the file.
void set_range_lock(int descriptor, short type, off_t start, off_t length, const std::string& path,
                    bool wait = false);

// Sets the lock on the range without waiting: false when another holder
// conflicts, the failure of the system otherwise.
bool try_range_lock(int descriptor, short type, off_t start, off_t length, const std::string& path);

// True when another open file (of this process or any other, on this machine
// or another) holds a lock on the range that conflicts with a lock of `type`.
bool range_locked_by_another(int descriptor, short type, off_t start, off_t length,
                             const std::string& path);

}  // namespace morvane::platform
