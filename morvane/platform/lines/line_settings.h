// The settings that say where the caller's line is, read from the process.
//
//   MORVANE_SOCKET=<n>  the caller is on the connected socket descriptor n
//                       (an empty value counts as unset)
//   MORVANE_STDIO=1     the caller is on standard input and output
//   MORVANE_COM1, MORVANE_COM2
//                       the devices of COM1 and COM2 (an empty value counts as
//                       unset: the default /dev/ttyS0, /dev/ttyS1)
//   MORVANE_TELNET=1|0  telnet handling (on for a socket, off otherwise, when
//                       the setting is not there)
//   MORVANE_UTF8=1      the caller's terminal speaks UTF-8; "auto": the door
//                       asks the terminal at the start (code page 437 until
//                       then, and when it does not answer)
// A switch is on for "1" and off for "0"; any other value keeps its default.
// The socket comes before standard input and output, both before a COM port.
// The Linux lines are chosen by them (lines_linux.h); start-up reads them to
// tell the sysop of a setting the drop file leaves unused.
#pragma once

#include <optional>
#include <string>

#include "morvane/platform/lines/line_coding.h"
#include "morvane/platform/process/process.h"

namespace morvane::platform {

inline constexpr const char* kDefaultCom1Device = "/dev/ttyS0";
inline constexpr const char* kDefaultCom2Device = "/dev/ttyS1";

struct LineSettings {
  std::optional<std::string> socket;
  bool stdio = false;
  std::optional<std::string> com1_device;  // none: the default device
  std::optional<std::string> com2_device;
  LineCodingOptions coding;
  bool find_utf8 = false;  // MORVANE_UTF8=auto

  // The setting that names COM `port` (1 or 2), and the device it names or
  // the default.
  static std::string com_setting(int port) { return "MORVANE_COM" + std::to_string(port); }
  std::string com_device(int port) const;
};

LineSettings read_line_settings(Process& process);

}  // namespace morvane::platform
