// The caller's connection and the door's settings; see the header.
#include "adapter/door_settings.h"

#include <string>
#include <vector>

namespace morvane::adapter {

namespace {

// The speed PCBOARD.SYS's five-character fields can hold.
constexpr long kLargestFieldSpeed = 99999;
// What a caller without a line speed is shown at (socket and standard
// input and output): the fields must hold a speed, which the line ignores.
constexpr const char* kShownSpeed = "38400";

int speed_line(const BoardCaller& caller) {
  return caller.format == DropFormat::kDoor32 ? 3 : 2;
}

constexpr const char* kNeedsStdio = " (a caller on standard input and output needs --stdio)";

}  // namespace

// The telnet case speaks of comm type 2 without asking for the format, since only read_door32
// yields kTelnet; read_door_sys sets kLocal or kSerial.
std::string said(const BoardCaller& caller) {
  const bool door32 = caller.format == DropFormat::kDoor32;
  const std::string handle = std::to_string(caller.handle);
  switch (caller.line) {
    case CallerLine::kLocal:
      return (door32 ? "comm type 0" : "COM0:") + std::string(" says the caller is local");
    case CallerLine::kTelnet: return "comm type 2 names the caller's socket " + handle;
    case CallerLine::kSerial:
      return door32 ? "comm type 1 names the caller's serial line on descriptor " + handle
                    : "COM" + std::to_string(caller.com_number) + ": names a serial port";
  }
  return {};
}

// Each text completes a sentence after "is", as in "descriptor 5 is not open here".
std::string descriptor_text(HandOver::Descriptor kind) {
  switch (kind) {
    case HandOver::Descriptor::kClosed: return "not open";
    case HandOver::Descriptor::kSocket: return "a socket";
    case HandOver::Descriptor::kTerminal: return "a terminal";
    case HandOver::Descriptor::kPipe: return "a pipe";
    case HandOver::Descriptor::kOther: return "neither a socket nor a terminal";
  }
  return {};
}

namespace {

// Where the drop file and the caller's transport disagree, without --stdio.
std::vector<std::string> disagreements(const BoardCaller& caller, const Connection& connection,
                                       const HandOver& hand_over) {
  using Descriptor = HandOver::Descriptor;
  std::vector<std::string> lines;
  // An empty std::function throws when called, so each look is tested before it is used. A
  // terminal, a closed descriptor or another kind of file on standard input passes without a line;
  // only a socket or a pipe hints at a remote caller.
  if (hand_over.descriptor && caller.line == CallerLine::kLocal) {
    const Descriptor input = hand_over.descriptor(0);
    if (input == Descriptor::kSocket || input == Descriptor::kPipe)
      lines.push_back(said(caller) + ", but standard input is " + descriptor_text(input) +
                      kNeedsStdio);
  }
  const bool door32 = caller.format == DropFormat::kDoor32;
  // Only DOOR32.SYS names a descriptor; for DOOR.SYS the handle is still -1.
  if (hand_over.descriptor && door32 && caller.line != CallerLine::kLocal) {
    const Descriptor wanted =
        caller.line == CallerLine::kTelnet ? Descriptor::kSocket : Descriptor::kTerminal;
    const Descriptor found = hand_over.descriptor(caller.handle);
    if (found != wanted)
      lines.push_back(said(caller) + ", but descriptor " + std::to_string(caller.handle) + " is " +
                      descriptor_text(found) + " here" + kNeedsStdio);
  }
  // Reads connection.com_device, so the serial branch of choose_connection must have filled it in
  // before this runs.
  if (hand_over.is_device && !door32 && caller.line == CallerLine::kSerial &&
      !hand_over.is_device(connection.com_device))
    lines.push_back(said(caller) + ", but " + connection.com_device + " is no device here" +
                    kNeedsStdio);
  return lines;
}

}  // namespace

// Picks the kind of line first, with --stdio ahead of all the drop file says, and fills in what
// that kind needs. An empty speed marks that no branch has set one, and the shared steps at the
// end settle it.
Connection choose_connection(const BoardCaller& caller, const LineOptions& options,
                             const SettingLookup& setting, const HandOver& hand_over) {
  Connection connection;
  // False both for 0 (none given) and for six digits or more. With 115200 a local caller gets "0",
  // a socket or --stdio caller "38400", and a serial caller is refused.
  const bool fits = caller.speed >= 1 && caller.speed <= kLargestFieldSpeed;
  if (options.stdio) {
    connection.kind = Connection::Kind::kStdio;
    connection.com_port = 1;
    connection.disagreements.push_back(
        said(caller) + (caller.line == CallerLine::kLocal
                            ? "; with --stdio the caller is taken as a remote caller on standard "
                              "input and output"
                            : "; with --stdio the caller is on standard input and output instead"));
  } else if (caller.line == CallerLine::kLocal) {
    connection.kind = Connection::Kind::kLocal;
    // "0" rather than empty, or the fallback below would show a local caller at 38400.
    connection.speed = fits ? std::to_string(caller.speed) : "0";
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
      // At least 1 here, because read_door_sys makes COM0 a local caller; n - 1 below is therefore
      // never negative.
      const int n = caller.com_number;
      connection.com_port = n == 2 ? 2 : 1;
      // Looked up under the board's own number, not com_port: COM3 asks for MORVANE_COM3, then
      // takes /dev/ttyS2, and is COM1 to the door. A setting that is present but empty counts as
      // unset.
      std::optional<std::string> device = setting("MORVANE_COM" + std::to_string(n));
      connection.com_device =
          device && !device->empty() ? *device : "/dev/ttyS" + std::to_string(n - 1);
    }
  }
  // Skipped with --stdio, where this assignment would replace the line already added above.
  if (!options.stdio) connection.disagreements = disagreements(caller, connection, hand_over);
  if (connection.speed.empty())
    connection.speed = fits ? std::to_string(caller.speed) : kShownSpeed;
  connection.telnet = options.telnet.value_or(connection.kind == Connection::Kind::kSocket);
  return connection;
}

// A single-quoted shell string cannot hold a quote, so each one closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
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
  // Other kinds keep socket at -1, which must not reach the door as a descriptor number; they get
  // an empty value.
  const bool socket = connection.kind == Connection::Kind::kSocket;
  std::string lines =
      line("MORVANE_SOCKET", socket ? std::to_string(connection.socket) : "") +
      line("MORVANE_STDIO", connection.kind == Connection::Kind::kStdio ? "1" : "0") +
      line("MORVANE_TELNET", connection.telnet ? "1" : "0");
  // Tests the kind and not com_port, which is 1 for socket and --stdio callers too, though they
  // have no device.
  if (connection.kind == Connection::Kind::kSerial)
    lines += line("MORVANE_COM" + std::to_string(connection.com_port), connection.com_device);
  return lines;
}

}  // namespace morvane::adapter
