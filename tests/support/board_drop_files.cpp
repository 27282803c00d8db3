#include "tests/support/board_drop_files.h"

namespace morvane::testing_support {

std::vector<std::string> door32_sys_lines() {
  return {
      "2",                  // comm type: telnet
      "5",                  // socket descriptor
      "38400",              // speed
      "Example Board 2.1",  // board software
      "7",                  // user record number
      "Mary Ann Smith",     // real name
      "mazza",              // alias
      "20",                 // security level
      "45",                 // minutes left
      "1",                  // emulation: ANSI
      "3",                  // node
  };
}

std::vector<std::string> door_sys_lines() {
  return {
      "COM1:",           // 1 port
      "38400",           // 2 speed
      "8",               // 3 data bits
      "2",               // 4 node
      "38400",           // 5 locked speed
      "Y",               // 6 screen display
      "N",               // 7 printer
      "Y",               // 8 page bell
      "N",               // 9 caller alarm
      "JOHN Q PUBLIC",   // 10 full name
      "Decatur, IL",     // 11 calling from
      "217-555-0111",    // 12 home phone
      "217-555-0112",    // 13 data phone
      kDoorSysPassword,  // 14 password
      "30",              // 15 security level
      "118",             // 16 times on
      "12/20/26",        // 17 last date called
      "3540",            // 18 seconds left
      "59",              // 19 minutes left
      "GR",              // 20 graphics
      "23",              // 21 page length
      "N",               // 22 expert mode
      "1,2,3",           // 23 conferences registered
      "1",               // 24 conference left for the door
      "12/31/99",        // 25 expiry date
      "12",              // 26 user record number
      "Z",               // 27 default protocol
      "4",               // 28 uploads
      "9",               // 29 downloads
      "0",               // 30 K downloaded today
      "1024",            // 31 K allowed a day
      "01/02/70",        // 32 birthdate
      "/srv/bbs/main/",  // 33 main folder
      "/srv/bbs/gen/",   // 34 general folder
      "Sam Sysop",       // 35 sysop name
      "JQP",             // 36 alias
      "04:00",           // 37 event time
      "Y",               // 38 error-correcting connection
      "N",               // 39 ANSI in plain mode
      "Y",               // 40 record locking
      "7",               // 41 default colour
      "0",               // 42 time credits
      "12/20/26",        // 43 last new-files scan
      "10:00",           // 44 time of this call
      "09:00",           // 45 time of the last call
      "0",               // 46 files a day
      "0",               // 47 files today
      "100",             // 48 K uploaded
      "200",             // 49 K downloaded
      "",                // 50 comment
      "3",               // 51 doors opened
      "5",               // 52 messages left
  };
}

std::vector<std::string> changed(std::vector<std::string> lines,
                                 const std::vector<std::pair<int, std::string>>& changes) {
  for (const auto& [number, text] : changes) lines.at(static_cast<std::size_t>(number - 1)) = text;
  return lines;
}

std::vector<std::string> first(std::vector<std::string> lines, std::size_t count) {
  lines.resize(count);
  return lines;
}

std::string text_file(const std::vector<std::string>& lines, const std::string& line_end) {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

}  // namespace morvane::testing_support
