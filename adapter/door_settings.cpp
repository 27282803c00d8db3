// The caller's connection and the door's settings; see the header.
#include "morvane/adapter/door_settings.h"

namespace adapter {

namespace {

// The speed PCBOARD.SYS's five-character fields can hold.
constexpr long kLargestFieldSpeed = 99999;
// What a caller without a line speed is shown at (socket and standard
// input and output): the fields must hold a speed, which the line ignores.
constexpr const char* kShownSpeed = "38400";

int speed_line(const BoardCaller& caller) {
  return caller.format == DropFormat::kDoor32 ? 3 : 2;
}

}  // namespace

Connection choose_connection(const BoardCaller& caller, const LineOptions& options,
                             const SettingLookup& setting) {
  Connection connection;
  const bool fits = caller.speed >= 1 && caller.speed <= kLargestFieldSpeed;
  if (caller.line == CallerLine::kLocal) {
    connection.kind = Connection::Kind::kLocal;
    connection.speed = fits ? std::to_string(caller.speed) : "0";
  } else if (options.stdio) {
    connection.kind = Connection::Kind::kStdio;
    connection.com_port = 1;
  } else if (caller.line == CallerLine::kTelnet) {
    connection.kind = Connection::Kind::kSocket;
    connection.socket = caller.handle;
    connection.com_port = 1;
  } else {
    connection.kind = Connection::Kind::kSerial;
    if (!fits)
      throw DropFileError(speed_line(caller),
                          "a serial caller needs a speed from 1 to 99999 (PCBOARD.SYS holds five "
                          "digits), not " +
                              std::to_string(caller.speed));
    if (caller.format == DropFormat::kDoor32) {
      connection.com_port = 1;
      connection.com_device = "/dev/fd/" + std::to_string(caller.handle);
    } else {
      const int n = caller.com_number;
      connection.com_port = n == 2 ? 2 : 1;
      std::optional<std::string> device = setting("MORVANE_COM" + std::to_string(n));
      connection.com_device =
          device && !device->empty() ? *device : "/dev/ttyS" + std::to_string(n - 1);
    }
  }
  if (connection.speed.empty())
    connection.speed = fits ? std::to_string(caller.speed) : kShownSpeed;
  connection.telnet = options.telnet.value_or(connection.kind == Connection::Kind::kSocket);
  return connection;
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string export_lines(const Connection& connection) {
  auto line = [](const std::string& name, const std::string& value) {
    return "export " + name + "=" + shell_quoted(value) + "\n";
  };
  const bool socket = connection.kind == Connection::Kind::kSocket;
  std::string lines =
      line("MORVANE_SOCKET", socket ? std::to_string(connection.socket) : "") +
      line("MORVANE_STDIO", connection.kind == Connection::Kind::kStdio ? "1" : "0") +
      line("MORVANE_TELNET", connection.telnet ? "1" : "0");
  if (connection.kind == Connection::Kind::kSerial)
    lines += line("MORVANE_COM" + std::to_string(connection.com_port), connection.com_device);
  return lines;
}

}  // namespace adapter
