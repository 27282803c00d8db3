// Whole-file record locks on Linux.
#include "morvane/platform/record_locks_linux.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "morvane/platform/dos_names_linux.h"
#include "morvane/platform/failure.h"

namespace platform {

void set_whole_file_lock(int descriptor, short type, const std::string& path, bool wait) {
  struct flock request;
  std::memset(&request, 0, sizeof request);
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = 0;
  request.l_len = 0;  // to the end, however long the file grows
  int result;
#ifdef F_OFD_SETLK
  do {
    result = ::fcntl(descriptor, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  if (errno == EINVAL) {
    std::memset(&request, 0, sizeof request);
    request.l_type = type;
    request.l_whence = SEEK_SET;
#endif
    do {
      result = ::fcntl(descriptor, wait ? F_SETLKW : F_SETLK, &request);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return;
#ifdef F_OFD_SETLK
  }
#endif
  if (errno == EAGAIN || errno == EACCES) {
    throw Failure(failure::kPermissionDenied, path + ": locked by another holder");
  }
  fail_on(errno, path);
}

}  // namespace platform
