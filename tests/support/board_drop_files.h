// DOOR32.SYS and DOOR.SYS as boards that write no PCBOARD.SYS write them, for
// the adapter's tests: the lines of a plausible caller, to be changed line by
// line (lines[n - 1] is line n) and joined with the line end a board uses.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace morvane::testing_support {

// 11 lines: a telnet caller on socket 5, record 7, node 3, ANSI.
std::vector<std::string> door32_sys_lines();
// 52 lines: a caller on COM1 at 38400 bps, record 12, node 2, graphics; line
// 14 holds the password kDoorSysPassword. The first 31 are the short form.
std::vector<std::string> door_sys_lines();

inline constexpr const char* kDoorSysPassword = "HUNTER2";

// The lines with line n replaced by its text, for each {n, text}.
std::vector<std::string> changed(std::vector<std::string> lines,
                                 const std::vector<std::pair<int, std::string>>& changes);
// The first `count` lines.
std::vector<std::string> first(std::vector<std::string> lines, std::size_t count);

// The lines as a text file, each ended by `line_end`.
std::string text_file(const std::vector<std::string>& lines, const std::string& line_end = "\r\n");

}  // namespace morvane::testing_support
