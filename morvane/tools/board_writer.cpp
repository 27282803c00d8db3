// The board writer; see the header for the layouts' conventions.
#include "morvane/tools/board_writer.h"

#include <stdexcept>

#include "morvane/toolkit/drop_file_layout.h"

namespace morvane::tools {

namespace {

using toolkit::sys_place;
using toolkit::SysFieldKind;
namespace sys_field = toolkit::sys_field;

// Lays `value` at `offset` in a field of `width` bytes, blank-padded and cut.
void put_text(Bytes& record, std::size_t offset, std::size_t width, const Bytes& value) {
  // The cut and the padding together make the image exactly `width` bytes, so the replace swaps
  // equal lengths and no later field moves. "SYSOP" in a field of 25 gets 20 blanks; a 30-byte
  // name loses its last 5.
  Bytes field = value.substr(0, width);
  field.resize(width, ' ');
  record.replace(offset, width, field);
}

// Two bytes take the place of two, so the record keeps its length and the fields after this one
// stay put.
void put_integer(Bytes& record, std::size_t offset, int value) {
  record.replace(offset, 2, integer_image(value));
}

// Keeps the low 8 bits: 110 is stored as 0x6E, while 256 would become 0. The offset must lie
// inside the record, which is not lengthened here.
void put_byte(Bytes& record, std::size_t offset, int value) {
  record[offset] = static_cast<char>(value & 0xFF);
}

// A PCBOARD.SYS field at its place in the toolkit's layout: a text field.
void put_sys(Bytes& record, int field, const Bytes& value) {
  // The type of the value picks the overload, and the layout's kind must agree with it. A text
  // given to a number field throws at encode time instead of writing digits where a binary number
  // belongs.
  const toolkit::SysFieldPlace& place = sys_place(field);
  if (place.kind != SysFieldKind::text) throw std::logic_error("PCBOARD.SYS field is no text");
  put_text(record, static_cast<std::size_t>(place.offset), static_cast<std::size_t>(place.width),
           value);
}

// A number field: a 2-byte integer or one byte, as the layout says.
void put_sys(Bytes& record, int field, int value) {
  // The layout decides whether the number takes two bytes or one, so a caller names the field only
  // and need not know its width.
  const toolkit::SysFieldPlace& place = sys_place(field);
  const auto offset = static_cast<std::size_t>(place.offset);
  if (place.kind == SysFieldKind::integer)
    put_integer(record, offset, value);
  else if (place.kind == SysFieldKind::byte)
    put_byte(record, offset, value);
  else
    throw std::logic_error("PCBOARD.SYS field is no number");
}

}  // namespace

Bytes integer_image(int number) {
  // Going through unsigned gives negative numbers their two's complement image: -1 becomes FF FF.
  // The low byte comes first, so 600 (0x0258) becomes 58 02. Bits above the sixteenth are dropped:
  // 65536 becomes 00 00.
  auto bits = static_cast<unsigned>(number) & 0xFFFF;
  return Bytes{static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

Bytes DropFile::encode() const {
  // Starts as blanks at full length because the put functions overwrite in place and never append;
  // a byte that no field covers stays a blank.
  Bytes record(toolkit::kSysFixedLength, ' ');
  put_sys(record, sys_field::kDisplay, display);
  put_sys(record, sys_field::kPrinter, printer);
  put_sys(record, sys_field::kPageBell, page_bell);
  put_sys(record, sys_field::kAlarm, alarm);
  put_sys(record, sys_field::kSysopFlag, sysop_flag);
  put_sys(record, sys_field::kErrorCorrected, error_corrected);
  put_sys(record, sys_field::kGraphics, graphics);
  put_sys(record, sys_field::kNodeChat, node_chat);
  put_sys(record, sys_field::kPortSpeed, port_speed);
  put_sys(record, sys_field::kConnectSpeed, connect);
  put_sys(record, sys_field::kUserRecord, user_record);
  put_sys(record, sys_field::kFirstName, first_name);
  put_sys(record, sys_field::kPassword, password);
  put_sys(record, sys_field::kLogonMinute, logon_minute);
  put_sys(record, sys_field::kMinutesUsed, minutes_used);
  put_sys(record, sys_field::kLogonTime, logon_time);
  put_sys(record, sys_field::kMinutesAllowed, minutes_allowed);
  put_sys(record, sys_field::kKbytes, kbytes_allowed);
  put_sys(record, sys_field::kConference, conference);
  put_sys(record, sys_field::kConferencesJoined, conferences_joined);
  put_sys(record, sys_field::kConferencesScanned, conferences_scanned);
  put_sys(record, sys_field::kAddMinutes, add_minutes);
  // No value and zero differ in the file: zero is 00 00, none is two blanks, which read as an
  // integer would be 0x2020, or 8224. The blanks go through put_text because put_sys refuses a
  // text for a number field.
  if (chat_minutes)
    put_sys(record, sys_field::kChatMinutes, *chat_minutes);
  else  // no chat recorded yet
    put_text(record, static_cast<std::size_t>(sys_place(sys_field::kChatMinutes).offset), 2, "  ");
  put_sys(record, sys_field::kLanguage, language);
  put_sys(record, sys_field::kFullName, full_name);
  put_sys(record, sys_field::kMinutesLeft, minutes_left);
  put_sys(record, sys_field::kNode, node);
  put_sys(record, sys_field::kEventTime, event_time);
  put_sys(record, sys_field::kEventActive, event_active);
  put_sys(record, sys_field::kSlideEvent, slide_event);
  put_sys(record, sys_field::kMessageNumber, message_number);
  put_sys(record, sys_field::kCommPort, comm_port);
  put_sys(record, sys_field::kReserved, reserved);
  // The extension follows unpadded and uncut, so its own size alone decides how far the file runs
  // past the fixed part.
  return record + extension;
}

Bytes UsersRecord::encode() const {
  // The gaps between the fields below (98 to 100, 110, 115 to 122, 183 to 184, 191 to 192 and 198
  // to the end) keep these blanks. A new field has to fit in a gap or it overwrites a neighbour.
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
  // Bit flags go through the text routine, so the value should hold all five bytes: a shorter one
  // is filled with blanks, and each blank (0x20) would switch on one conference bit.
  put_text(record, 193, 5, conference_flags);
  return record;
}

Bytes users_file(const std::vector<UsersRecord>& records) {
  Bytes file;
  // Nothing separates the records, so record n starts at byte (n - 1) * 400; record 2 starts at
  // byte 400.
  for (const UsersRecord& record : records) file += record.encode();
  return file;
}

// The list gets its full size first because item() reaches only existing entries: a number outside
// 1 to 160 throws std::out_of_range.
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

// Checks every item before building anything, so a bad one yields an exception and no partial
// file.
Bytes BoardData::encode() const {
  for (std::size_t n = 0; n < items.size(); ++n) {
    const Bytes& item = items[n];
    // An item that starts with a double quote (after blanks) runs to the
    // next one; what follows it up to a comma is dropped, the comma ends it.
    std::size_t start = item.find_first_not_of(" \t");
    // Marks where the comma search begins. Unquoted, it stays 0 and the whole item is searched:
    // Springfield, IL is refused for the comma at position 11. With quotes round it, the closing
    // quote is at 16, the search starts at 17 and finds nothing. A quote never closed covers the
    // rest of the item.
    std::size_t after_quotes = 0;
    if (start != Bytes::npos && item[start] == '"') {
      std::size_t closing = item.find('"', start + 1);
      after_quotes = closing == Bytes::npos ? item.size() : closing + 1;
    }
    // The line end is looked for in the whole item, since quotes do not keep it from splitting the
    // line; only the comma search honours them.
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
  // An empty item still writes its CR LF, so the items after it keep their line numbers.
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
  // A path's place in the table is its item number: the 31 entries fill items 5 to 35, the 25th
  // being item 29. An entry added or removed in the middle renumbers all that follow.
  int n = 5;
  for (const char* file : files) data.item(n++) = Bytes("C:\\PCB\\") + file;
  // Has to come after the loop, which has just put C:\PCB\MAIN\USERS here.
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
  // Counted from 1, this must match the place of JOHN SMITH in sample_users, where he is second;
  // reordering the users means changing this too.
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
  // The explicit length matters: without it the text would end at the first zero byte, and
  // put_text would fill the other four with blanks, setting bits nobody asked for.
  mary.conference_flags = Bytes("\x03\0\0\0\0", 5);
  return {sysop, john, mary};
}

}  // namespace morvane::tools
