// Whether the run may take a terminal; see the header.
#include "morvane/platform/process/foreground_linux.h"

#include <errno.h>
#include <unistd.h>

namespace morvane::platform {

bool may_take_terminal(int fd) {
  if (fd < 0 || !isatty(fd)) return false;
  const pid_t foreground = tcgetpgrp(fd);
  // ENOTTY: a terminal, but not the controlling terminal of this run.
  if (foreground < 0) return errno == ENOTTY;
  return foreground == getpgrp();
}

}  // namespace morvane::platform
