// Choosing the caller's line from the settings.
#include "platform/lines_linux.h"

#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "platform/line_settings.h"
#include "platform/signals_linux.h"

namespace platform {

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

}  // namespace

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

}  // namespace platform
