// Choosing the caller's line from the settings.
#include "platform/lines_linux.h"

#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "platform/signals_linux.h"

namespace platform {

namespace {

// "1" is on, "0" is off; anything else, or no setting, keeps the default.
bool switch_setting(Process& process, const std::string& name, bool by_default) {
  std::optional<std::string> value = process.setting(name);
  if (value == "1") return true;
  if (value == "0") return false;
  return by_default;
}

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
  std::optional<std::string> socket = process.setting("MORVANE_SOCKET");
  if (socket && !socket->empty()) {
    const int line_fd = descriptor_number(*socket);
    return fd == line_fd || same_file(fd, line_fd);
  }
  if (switch_setting(process, "MORVANE_STDIO", false))
    return fd == 0 || fd == 1 || same_file(fd, 0) || same_file(fd, 1);
  const SerialLineSettings defaults;
  const std::pair<const char*, std::string> ports[] = {{"MORVANE_COM1", defaults.com1_device},
                                                       {"MORVANE_COM2", defaults.com2_device}};
  for (const auto& [name, default_device] : ports) {
    std::optional<std::string> device = process.setting(name);
    if (same_device(fd, device && !device->empty() ? *device : default_device)) return true;
  }
  return false;
}

std::unique_ptr<Line> make_linux_line(Process& process, Clock& clock) {
  LineCodingOptions coding;
  coding.utf8 = switch_setting(process, "MORVANE_UTF8", false);
  std::optional<std::string> socket = process.setting("MORVANE_SOCKET");
  if (socket && !socket->empty()) {
    coding.telnet = switch_setting(process, "MORVANE_TELNET", true);
    return std::make_unique<SocketLine>(descriptor_number(*socket), coding, clock);
  }
  coding.telnet = switch_setting(process, "MORVANE_TELNET", false);
  // The hang-up signal is the caller hanging up when standard input and
  // output are the caller's line.
  if (switch_setting(process, "MORVANE_STDIO", false))
    return std::make_unique<StdioLine>(0, 1, coding, clock, hangup_received);
  SerialLineSettings settings;
  settings.coding = coding;
  if (std::optional<std::string> device = process.setting("MORVANE_COM1");
      device && !device->empty())
    settings.com1_device = *device;
  if (std::optional<std::string> device = process.setting("MORVANE_COM2");
      device && !device->empty())
    settings.com2_device = *device;
  return std::make_unique<SerialLine>(std::move(settings), clock);
}

}  // namespace platform
