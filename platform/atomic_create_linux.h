// Creating a file complete in one step on Linux.
#pragma once

#include <string>

#include "platform/bytes.h"

namespace platform {

// FileSystem::create_exclusive on Linux for the resolved path: the contents
// go to a hidden temporary in the same folder, which link(2) then gives the
// name, so no other node ever sees the file half written and of two creators
// exactly one gets it, also on a network file system. False when the name
// already exists.
bool create_complete(const std::string& path, BytesView contents);

}  // namespace platform
