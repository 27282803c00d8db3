// The board writer; see the header for the layouts' conventions.
#include "morvane/tools/board_writer.h"

#include <stdexcept>

namespace morvane::tools {

namespace {

// Lays `value` at `offset` in a field of `width` bytes, blank-padded and cut.
void put_text(Bytes& record, std::size_t offset, std::size_t width, const Bytes& value) {
  Bytes field = value.substr(0, width);
  field.resize(width, ' ');
  record.replace(offset, width, field);
}

void put_integer(Bytes& record, std::size_t offset, int value) {
  record.replace(offset, 2, integer_image(value));
}

void put_byte(Bytes& record, std::size_t offset, int value) {
  record[offset] = static_cast<char>(value & 0xFF);
}

}  // namespace

Bytes integer_image(int number) {
  auto bits = static_cast<unsigned>(number) & 0xFFFF;
  return Bytes{static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

Bytes DropFile::encode() const {
  Bytes record(128, ' ');
  put_text(record, 0, 2, display);
  put_text(record, 2, 2, printer);
  put_text(record, 4, 2, page_bell);
  put_text(record, 6, 2, alarm);
  put_text(record, 8, 1, sysop_flag);
  put_text(record, 9, 2, error_corrected);
  put_text(record, 11, 1, graphics);
  put_text(record, 12, 1, node_chat);
  put_text(record, 13, 5, port_speed);
  put_text(record, 18, 5, connect);
  put_integer(record, 23, user_record);
  put_text(record, 25, 15, first_name);
  put_text(record, 40, 12, password);
  put_integer(record, 52, logon_minute);
  put_integer(record, 54, minutes_used);
  put_text(record, 56, 5, logon_time);
  put_integer(record, 61, minutes_allowed);
  put_integer(record, 63, kbytes_allowed);
  put_byte(record, 65, conference);
  put_text(record, 66, 5, conferences_joined);
  put_text(record, 71, 5, conferences_scanned);
  put_integer(record, 76, add_minutes);
  if (chat_minutes)
    put_integer(record, 78, *chat_minutes);
  else
    put_text(record, 78, 2, "  ");
  put_text(record, 80, 4, language);
  put_text(record, 84, 25, full_name);
  put_integer(record, 109, minutes_left);
  put_byte(record, 111, node);
  put_text(record, 112, 5, event_time);
  put_text(record, 117, 2, event_active);
  put_text(record, 119, 2, slide_event);
  put_text(record, 121, 4, message_number);
  put_text(record, 125, 1, comm_port);
  put_text(record, 126, 2, reserved);
  return record + extension;
}

Bytes UsersRecord::encode() const {
  Bytes record(400, ' ');
  put_text(record, 0, 25, name);
  put_text(record, 25, 24, city);
  put_text(record, 49, 12, password);
  put_text(record, 61, 13, data_phone);
  put_text(record, 74, 13, voice_phone);
  put_text(record, 87, 6, last_on);
  put_text(record, 93, 5, last_time);
  put_text(record, 101, 6, dir_scan);
  put_byte(record, 107, security_level);
  put_integer(record, 108, times_on);
  put_integer(record, 111, uploads);
  put_integer(record, 113, downloads);
  put_text(record, 123, 30, comment1);
  put_text(record, 153, 30, comment2);
  put_text(record, 185, 6, expiry_date);
  put_text(record, 193, 5, conference_flags);
  return record;
}

Bytes users_file(const std::vector<UsersRecord>& records) {
  Bytes file;
  for (const UsersRecord& record : records) file += record.encode();
  return file;
}

BoardData::BoardData() : items(160, "0") {
  item(1) = "PCBoard Version 14.5";
  item(2) = "SYSOP";
  item(3) = "";
  for (int n = 4; n <= 28; ++n) item(n) = "C:\\PCB\\MAIN\\";
  item(29) = "C:\\PCB\\MAIN\\USERS";
  item(30) = "C:\\PCB\\MAIN\\USERS.INF";
  item(77) = "0";    // the console shows the line colours
  item(90) = " 0";   // a single-node board
  item(110) = "37";  // white for a local screen in one colour
}

Bytes BoardData::encode() const {
  for (std::size_t n = 0; n < items.size(); ++n) {
    const Bytes& item = items[n];
    // An item that starts with a double quote (after blanks) runs to the
    // next one; what follows it up to a comma is dropped, the comma ends it.
    std::size_t start = item.find_first_not_of(" \t");
    std::size_t after_quotes = 0;
    if (start != Bytes::npos && item[start] == '"') {
      std::size_t closing = item.find('"', start + 1);
      after_quotes = closing == Bytes::npos ? item.size() : closing + 1;
    }
    const char* problem = item.find_first_of("\r\n") != Bytes::npos ? "holds a line end"
                          : item.find(',', after_quotes) != Bytes::npos
                              ? "holds a comma, which ends the item there and moves every later "
                                "item by one (quote the line, or leave the comma out)"
                              : nullptr;
    if (problem)
      throw std::invalid_argument("PCBOARD.DAT line " + std::to_string(n + 1) + " \"" + item +
                                  "\" " + problem);
  }
  return encode_unchecked();
}

Bytes BoardData::encode_unchecked() const {
  return configuration_file(items);
}

Bytes configuration_file(const std::vector<Bytes>& lines) {
  Bytes file;
  for (const Bytes& line : lines) file += line + "\r\n";
  return file;
}

std::vector<Bytes> sample_configuration() {
  return {"PCBOARD.SYS", "Morvane Sample Board", "Sam", "Sysop"};
}

BoardData sample_board_data() {
  BoardData data;
  data.item(4) = "-1";
  // Items 5 to 35: the board's folders and files, as the board's own
  // set-up writes them; only item 29, the USERS file, is read by a door.
  const char* const files[] = {
      "MAIN\\",
      "HELP\\",
      "GEN\\",
      "MAIN\\MSGS",
      "MAIN\\DIR.LST",
      "MAIN\\UPLOAD\\",
      "MAIN\\PRIVUPLD\\",
      "MAIN\\NEWS",
      "MAIN\\WELCOME",
      "MAIN\\NEWUSER",
      "MAIN\\CLOSED",
      "MAIN\\WARNING",
      "MAIN\\EXPIRED",
      "MAIN\\BLT.LST",
      "MAIN\\BLTG",
      "MAIN\\SCRIPT.LST",
      "MAIN\\SCRIPT\\",
      "MAIN\\DOORS.LST",
      "MAIN\\DOORS\\",
      "MAIN\\CNAMES",
      "MAIN\\PWRD",
      "MAIN\\FSEC",
      "MAIN\\UPSEC",
      "MAIN\\TCAN",
      "MAIN\\USERS",
      "MAIN\\USERS.INF",
      "MAIN\\CALLER",
      "MAIN\\PCBTEXT",
      "MAIN\\PCBPROT.DAT",
      "MAIN\\PCBFILER.DEF",
      "MAIN\\PCBML.DAT",
  };
  int n = 5;
  for (const char* file : files) data.item(n++) = Bytes("C:\\PCB\\") + file;
  data.item(29) = "USERS";  // beside PCBOARD.DAT: the folder runs wherever it is copied
  data.item(40) = "Morvane Sample Board";
  data.item(41) = "Springfield IL";  // the board's location, one item: no comma
  data.item(44) = data.item(45) = data.item(46) = "-1";
  data.item(50) = "2400";
  data.item(51) = "ATZ";
  data.item(52) = "ATS0=1";
  return data;
}

DropFile sample_drop_file() {
  DropFile drop;
  drop.display = "-1";
  drop.connect = "Local";
  drop.comm_port = "0";
  drop.graphics = "Y";
  drop.user_record = 2;
  drop.first_name = "JOHN";
  drop.full_name = "JOHN SMITH";
  drop.minutes_left = 60;
  return drop;
}

std::vector<UsersRecord> sample_users() {
  UsersRecord sysop;
  sysop.name = "SYSOP";
  sysop.city = "SPRINGFIELD, IL";
  sysop.security_level = 110;
  sysop.times_on = 1200;
  sysop.conference_flags = Bytes("\xFF\xFF\xFF\xFF\xFF", 5);
  sysop.comment1 = "The sysop of the sample board";

  UsersRecord john;  // the defaults: the caller of the sample PCBOARD.SYS

  UsersRecord mary;
  mary.name = "MARY ANN VAN DYKE";
  mary.city = "DECATUR, IL";
  mary.password = "TULIP";
  mary.last_on = "901130";
  mary.dir_scan = "901130";
  mary.security_level = 20;
  mary.times_on = 7;
  mary.uploads = 0;
  mary.downloads = 1;
  mary.expiry_date = "910131";
  mary.conference_flags = Bytes("\x03\0\0\0\0", 5);
  return {sysop, john, mary};
}

}  // namespace morvane::tools
