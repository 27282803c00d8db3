// The node's files, laid out field by field by the board writer.
#include "adapter/node_files.h"

#include <cstdio>

#include "morvane/tools/board_writer.h"

namespace morvane::adapter {

namespace {

using tools::BoardData;
using tools::DropFile;
using tools::UsersRecord;

// Both texts are two characters wide, so a switch takes the same room on or off.
const char* kSwitchOn = "-1";
const char* kSwitchOff = " 0";

const char* switch_text(bool on) {
  return on ? kSwitchOn : kSwitchOff;
}

// The remainder keeps the last two digits and the format pads with a zero: 1995 gives "95", 2000
// gives "00", 7 gives "07". The number must not be negative, or a sign would take up a place.
std::string two_digits(int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", number % 100);
  return text;
}

std::string yymmdd(const Moment& m) {
  return two_digits(m.year) + two_digits(m.month) + two_digits(m.day);
}

// The first word, and the rest after the blanks that follow it.
std::pair<std::string, std::string> first_and_rest(const std::string& name) {
  // "JOHN  SMITH JR" splits into "JOHN" and "SMITH JR". A name without a blank is all first word,
  // and a leading blank leaves the first word empty.
  std::size_t blank = name.find(' ');
  if (blank == std::string::npos) return {name, ""};
  std::size_t rest = name.find_first_not_of(' ', blank);
  return {name.substr(0, blank), rest == std::string::npos ? "" : name.substr(rest)};
}

std::string drop_file(const NodeRequest& r) {
  const BoardCaller& c = r.caller;
  DropFile drop;
  drop.display = switch_text(c.display);
  drop.printer = kSwitchOff;
  drop.page_bell = switch_text(c.page_bell);
  drop.alarm = switch_text(c.alarm);
  drop.sysop_flag = " ";
  drop.error_corrected = switch_text(c.error_corrected);
  drop.graphics = c.graphics == Graphics::kColour  ? "Y"
                  : c.graphics == Graphics::kPlain ? "N"
                                                   : "7";
  drop.node_chat = " ";
  drop.port_speed = r.connection.speed;
  // Only this field tells a local caller apart by text; port_speed keeps the connection's speed
  // either way.
  drop.connect = r.connection.kind == Connection::Kind::kLocal ? "Local" : r.connection.speed;
  drop.user_record = c.record;
  drop.first_name = first_and_rest(c.name).first;
  drop.password = "";
  // Minutes since midnight, the same moment as logon_time below: 14:05 gives 845.
  drop.logon_minute = r.now.hour * 60 + r.now.minute;
  drop.minutes_used = 0;
  drop.logon_time = two_digits(r.now.hour) + ":" + two_digits(r.now.minute);
  drop.minutes_allowed = c.minutes_left;
  drop.kbytes_allowed = 0;
  drop.conference = 0;
  drop.chat_minutes = 0;
  drop.language = "";
  drop.full_name = c.name;
  // Equal to minutes_allowed, as the logon is now and no minutes are used yet.
  drop.minutes_left = c.minutes_left;
  drop.node = c.node;
  drop.event_time = "00:00";
  drop.event_active = kSwitchOff;
  drop.slide_event = kSwitchOff;
  drop.comm_port = std::to_string(r.connection.com_port);
  return drop.encode();
}

std::string users_record(const NodeRequest& r) {
  const BoardCaller& c = r.caller;
  UsersRecord user;
  user.name = c.name;
  user.city = c.city;
  user.password = "";
  user.data_phone = "";
  user.voice_phone = "";
  // A caller with no earlier date counts as last on today. dir_scan copies this value, so it has
  // to be set afterwards.
  user.last_on = c.last_on.value_or(yymmdd(r.now));
  user.last_time = "";
  user.dir_scan = user.last_on;
  user.security_level = c.security;
  user.times_on = c.times_on;
  user.uploads = 0;
  user.downloads = 0;
  return user.encode();
}

std::string board_data(const NodeRequest& r) {
  BoardData data;
  data.item(29) = r.folder + "/USERS";
  data.item(90) = kSwitchOn;  // a board of several nodes
  return data.encode();
}

std::string configuration(const NodeRequest& r) {
  // Record 1 takes the caller's own name even when a sysop name is given. For another record with
  // no sysop name, "Sysop" becomes the first name and the last name is empty.
  auto [first, last] = r.caller.record == 1 || r.caller.sysop_name.empty()
                           ? first_and_rest(r.caller.record == 1 ? r.caller.name : "Sysop")
                           : first_and_rest(r.caller.sysop_name);
  std::vector<std::string> lines = {r.folder + "/PCBOARD.SYS", r.board_name, first, last};
  lines.insert(lines.end(), r.door_lines.begin(), r.door_lines.end());
  return tools::configuration_file(lines);
}

}  // namespace

NodeFiles node_files(const NodeRequest& request) {
  NodeFiles files;
  files.pcboard_sys = drop_file(request);
  files.pcboard_dat = board_data(request);
  files.users_record = users_record(request);
  // Goes along with the record's bytes because it sets their offset in USERS: record 3 starts at
  // byte 800. It must be at least 1.
  files.record = request.caller.record;
  files.configuration = configuration(request);
  return files;
}

std::optional<std::string> unusable_folder(const std::string& folder) {
  if (has_control_character(folder)) return "its path holds a control character";
  if (folder.find(',') != std::string::npos)
    return "its path holds a comma, which a PCBOARD.DAT item cannot";
  if (folder.find('"') != std::string::npos)
    return "its path holds a double quote, which a PCBOARD.DAT item cannot";
  return std::nullopt;
}

}  // namespace morvane::adapter
