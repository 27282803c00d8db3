// The board writer: PCBOARD.SYS, USERS records and PCBOARD.DAT written field
// by field, so tests and the sample board never hand-edit binary files, and
// a program standing in for the board can write what a door reads.
//
// Each struct names every field of its record; the defaults are those of a
// plausible local caller on node 1 of a single-node board. encode() lays the
// fields out as the board stores them: texts left-justified and blank-padded
// (cut at the width), integers as 2-byte little-endian 16-bit images, byte
// fields as one byte. PCBOARD.SYS is laid out by the toolkit's own layout
// of it (morvane/toolkit/drop_file_layout.h), so what is written is where
// the door reads it; the USERS record and PCBOARD.DAT are laid out here.
//
// Depends on the standard library, the byte-string type and the drop
// file's layout only (headers: it links nothing of the system).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "morvane/platform/bytes.h"

namespace morvane::tools {

// The 2-byte little-endian image of a 16-bit integer.
Bytes integer_image(int number);

// PCBOARD.SYS, 128 bytes plus the extension, its fields in record order.
struct DropFile {
  Bytes display = "-1";  // switches are "-1" on, " 0" off
  Bytes printer = " 0";
  Bytes page_bell = " 0";
  Bytes alarm = " 0";
  Bytes sysop_flag = " ";
  Bytes error_corrected = " 0";
  Bytes graphics = "Y";  // "Y", "N" or "7"
  Bytes node_chat = " ";
  Bytes port_speed = "0";
  Bytes connect = "Local";
  int user_record = 2;
  Bytes first_name = "JOHN";
  Bytes password = "SECRET";
  int logon_minute = 600;  // minute of the day
  int minutes_used = 0;
  Bytes logon_time = "10:00";
  int minutes_allowed = 60;
  int kbytes_allowed = 1024;
  int conference = 0;
  Bytes conferences_joined = Bytes("\x01\0\0\0\0", 5);   // 40 bits
  Bytes conferences_scanned = Bytes("\x01\0\0\0\0", 5);  // 40 bits
  int add_minutes = 0;
  std::optional<int> chat_minutes = 0;  // none: two blanks
  Bytes language;
  Bytes full_name = "JOHN SMITH";
  int minutes_left = 60;
  int node = 1;
  Bytes event_time = "04:00";  // HH:MM
  Bytes event_active = " 0";
  Bytes slide_event = " 0";
  Bytes message_number = Bytes(4, '\0');
  Bytes comm_port = "0";  // "0", "1" or "2"
  Bytes reserved = "  ";
  Bytes extension;

  Bytes encode() const;
};

// One 400-byte record of the USERS file.
struct UsersRecord {
  Bytes name = "JOHN SMITH";                          // 0, 25
  Bytes city = "SPRINGFIELD, IL";                     // 25, 24
  Bytes password = "SECRET";                          // 49, 12
  Bytes data_phone = "217-555-0100";                  // 61, 13
  Bytes voice_phone = "217-555-0101";                 // 74, 13
  Bytes last_on = "901222";                           // 87, 6: YYMMDD
  Bytes last_time = "10:00";                          // 93, 5
  Bytes dir_scan = "901220";                          // 101, 6: YYMMDD
  int security_level = 10;                            // 107, byte
  int times_on = 42;                                  // 108, integer
  int uploads = 3;                                    // 111, integer
  int downloads = 7;                                  // 113, integer
  Bytes comment1;                                     // 123, 30
  Bytes comment2;                                     // 153, 30
  Bytes expiry_date = "      ";                       // 185, 6: YYMMDD, six blanks for none
  Bytes conference_flags = Bytes("\x01\0\0\0\0", 5);  // 193, 5: 40 bits
  // Every byte the toolkit does not read is a blank.

  Bytes encode() const;
};

// A USERS file: the records one after another, record 1 first.
Bytes users_file(const std::vector<UsersRecord>& records);

// PCBOARD.DAT: one item per line, item n on line n, each line ended by CR LF.
struct BoardData {
  BoardData();               // 160 plausible items: version 14.5, a single-node board
  std::vector<Bytes> items;  // items[0] is item 1
  Bytes& item(int n) { return items.at(static_cast<std::size_t>(n - 1)); }
  // Throws std::invalid_argument, naming the line, for an item that would not
  // be read back as the one item of its line: a comma outside double quotes
  // (which ends the item there and moves every later item by one) or a line
  // end inside it.
  Bytes encode() const;
  // The lines as they stand, commas and all: a board file gone wrong, for
  // tests of how the door reads one.
  Bytes encode_unchecked() const;
};

// The door's configuration file: the lines, each ended by CR LF.
Bytes configuration_file(const std::vector<Bytes>& lines);

// The sample boards: their configuration file (PCBOARD.SYS beside it, the
// board's name, the sysop's first and last name), their PCBOARD.DAT (the
// USERS file beside it), the caller and the users.
std::vector<Bytes> sample_configuration();
BoardData sample_board_data();
DropFile sample_drop_file();
std::vector<UsersRecord> sample_users();

}  // namespace morvane::tools
