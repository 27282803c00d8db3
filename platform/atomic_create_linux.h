// Creating a file complete in one step on Linux.
#pragma once

#include <unistd.h>

#include <string>

#include "morvane/platform/bytes.h"

namespace platform {

// The system's link(2), or a stand-in for tests.
using LinkCall = int (*)(const char* existing, const char* new_name);

// FileSystem::create_exclusive on Linux for the resolved path: the contents
// go to a hidden temporary in the same folder, which link(2) then gives the
// name, so no other node ever sees the file half written and of two creators
// exactly one gets it, also on a network file system. False when the name
// already exists.
//
// Where the file system refuses hard links (a FAT or SMB share without Unix
// extensions: EPERM, EOPNOTSUPP, ENOSYS), the name is created with O_EXCL and
// written under the whole-file write lock instead: still one creator alone,
// and a reader between the two steps waits on the lock or finds the file
// short (the node lock's reader takes that for a lock conflict). A stray
// temporary, left by a run killed between its two steps, is removed by the
// next create in its folder once it is an hour old.
bool create_complete(const std::string& path, BytesView contents, LinkCall make_link = ::link);

}  // namespace platform
