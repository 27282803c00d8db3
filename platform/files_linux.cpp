// Placeholder until the Linux file layer lands.
#include "platform/files.h"

#include "platform/failure.h"

namespace platform {

std::unique_ptr<FileSystem> make_linux_file_system() { return nullptr; }

}  // namespace platform
