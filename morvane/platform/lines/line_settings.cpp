// Reading the line's settings; see the header.
#include "morvane/platform/lines/line_settings.h"

namespace morvane::platform {

namespace {

// "1" is on, "0" is off; anything else, or no setting, keeps the default.
bool switch_setting(Process& process, const std::string& name, bool by_default) {
  std::optional<std::string> value = process.setting(name);
  // An unset value equals neither string, so it falls through to the default without a test of its
  // own.
  if (value == "1") return true;
  if (value == "0") return false;
  return by_default;
}

std::optional<std::string> non_empty_setting(Process& process, const std::string& name) {
  std::optional<std::string> value = process.setting(name);
  // Turning empty into none lets callers test presence alone; otherwise an empty MORVANE_SOCKET
  // would select the socket and switch telnet on.
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string LineSettings::com_device(int port) const {
  const std::optional<std::string>& named = port == 2 ? com2_device : com1_device;
  return named.value_or(port == 2 ? kDefaultCom2Device : kDefaultCom1Device);
}

LineSettings read_line_settings(Process& process) {
  LineSettings settings;
  settings.socket = non_empty_setting(process, "MORVANE_SOCKET");
  settings.stdio = switch_setting(process, "MORVANE_STDIO", false);
  settings.com1_device = non_empty_setting(process, LineSettings::com_setting(1));
  settings.com2_device = non_empty_setting(process, LineSettings::com_setting(2));
  settings.coding.utf8 = switch_setting(process, "MORVANE_UTF8", false);
  // "auto" is neither "1" nor "0", so the switch above leaves utf8 off and only this flag is set.
  settings.find_utf8 = process.setting("MORVANE_UTF8") == "auto";
  // Needs settings.socket already read: with a socket named, telnet defaults to on, and "0" still
  // turns it off.
  settings.coding.telnet = switch_setting(process, "MORVANE_TELNET", settings.socket.has_value());
  return settings;
}

}  // namespace morvane::platform
