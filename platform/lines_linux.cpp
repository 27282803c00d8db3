// Choosing the caller's line from the settings.
#include "platform/lines_linux.h"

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

}  // namespace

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
