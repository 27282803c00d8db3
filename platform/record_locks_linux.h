// Whole-file record locks on Linux.
//
// Open-file-description locks (F_OFD_SETLK), which belong to the open file
// rather than to the process, so two opens conflict even in one process, and
// which network file systems carry between machines. On a kernel without
// them the process-owned F_SETLK lock is used instead.
#pragma once

#include <string>

namespace platform {

// Sets (F_RDLCK, F_WRLCK) or clears (F_UNLCK) the lock on the whole of the
// open file, however long it grows, without waiting; failure 70 when another
// holder conflicts. With `wait` it waits for a conflicting holder to let go
// instead (for a holder that keeps it only for one read).
void set_whole_file_lock(int descriptor, short type, const std::string& path, bool wait = false);

}  // namespace platform
