/*
 * Offers what is left of the view to write() until all is taken; an empty view succeeds without a
 * call.
 */
#include "morvane/platform/write_all_linux.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace morvane::platform {

bool write_all(int fd, BytesView bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
        // poll() also wakes on a hang-up or error, so the repeated write(), not revents, decides
        // the outcome.
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace morvane::platform
