// Choosing the caller's line from the settings.
#include "morvane/platform/lines/lines_linux.h"

#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "morvane/platform/lines/line_settings.h"
#include "morvane/platform/process/signals_linux.h"

namespace morvane::platform {

namespace {

// The descriptor number of MORVANE_SOCKET, or -1 when it is not a number
// (the line then fails to open with failure 68).
int descriptor_number(const std::string& text) {
  if (text.empty() || text.size() > 9) return -1;
  int number = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Both descriptors open on one file, device or socket.
bool same_file(int fd, const struct stat& other) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && status.st_dev == other.st_dev &&
         status.st_ino == other.st_ino;
}

bool same_file(int fd, int other_fd) {
  struct stat other {};
  return other_fd >= 0 && ::fstat(other_fd, &other) == 0 && same_file(fd, other);
}

// `fd` is the device at `path` (a character device: the same device number).
bool same_device(int fd, const std::string& path) {
  struct stat device {};
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &device) != 0) return false;
  if (::fstat(fd, &status) != 0) return false;
  if (S_ISCHR(device.st_mode) && S_ISCHR(status.st_mode)) return device.st_rdev == status.st_rdev;
  return same_file(fd, device);
}

}  // namespace

bool is_callers_line(Process& process, int fd) {
  const LineSettings line = read_line_settings(process);
  if (line.socket) {
    const int line_fd = descriptor_number(*line.socket);
    return fd == line_fd || same_file(fd, line_fd);
  }
  if (line.stdio) return fd == 0 || fd == 1 || same_file(fd, 0) || same_file(fd, 1);
  return same_device(fd, line.com_device(1)) || same_device(fd, line.com_device(2));
}

std::unique_ptr<Line> make_linux_line(Process& process, Clock& clock) {
  const LineSettings line = read_line_settings(process);
  if (line.socket)
    return std::make_unique<SocketLine>(descriptor_number(*line.socket), line.coding, clock);
  // The hang-up signal is the caller hanging up when standard input and
  // output are the caller's line.
  if (line.stdio) return std::make_unique<StdioLine>(0, 1, line.coding, clock, hangup_received);
  SerialLineSettings settings;
  settings.coding = line.coding;
  settings.com1_device = line.com_device(1);
  settings.com2_device = line.com_device(2);
  return std::make_unique<SerialLine>(std::move(settings), clock);
}

}  // namespace morvane::platform
