// The drop files that boards without PCBOARD.SYS write for a door: DOOR32.SYS
// and DOOR.SYS, told apart by their first line.
//
//   DOOR32.SYS, 11 lines: comm type (0 local, 1 serial, 2 telnet); comm or
//   socket handle; speed; board software name and version; user record
//   number, from 1; real name; alias; security level; minutes left;
//   emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 extended ANSI); node.
//
//   DOOR.SYS, 31 lines or 52: 1 port ("COM0:" local, "COM1:", ...), 2 speed,
//   3 data bits, 4 node, 6 screen display Y/N, 8 page bell Y/N, 9 caller
//   alarm Y/N, 10 full name, 11 calling from, 15 security level, 16 times on,
//   17 last date called (MM/DD/YY or MM-DD-YY, also with four-digit years;
//   empty, "Never.", "Never", "None" or a date of zeros on a first call: no
//   date),
//   19 minutes left, 20 graphics (GR, NG, 7E, RIP), 26 user record number;
//   in the long form also 35 sysop name, 36 alias, 38 error-correcting Y/N.
//   Line 14 is the caller's password: it is skipped, never read into the
//   caller's record, so it goes nowhere.
//
// Lines end in LF or CR LF; a Ctrl-Z ends the file; lines beyond those named
// are not looked at. Blanks around a number or a letter code are dropped;
// letter codes and Y/N in either case. A line that is missing, a number that
// is not one or is out of range, a code that is none of those listed, a text
// with a control character (bytes below 32 and 127; code page 437 letters
// from 128 up are fine) and a file over 64 KB are refused with the number of
// the line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::adapter {

// What a drop file of another board refuses with: the line (from 1; 0 for
// the file as a whole) and what is wrong with it.
class DropFileError : public std::runtime_error {
 public:
  DropFileError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// The largest drop file taken, in bytes.
inline constexpr std::size_t kLargestDropFile = std::size_t{64} * 1024;

enum class DropFormat { kDoor32, kDoorSys };
enum class CallerLine { kLocal, kSerial, kTelnet };
enum class Graphics { kColour, kPlain, kSevenBit };  // ANSI; plain text; plain on 7-bit even parity

// The caller as the board's drop file tells it.
struct BoardCaller {
  DropFormat format = DropFormat::kDoor32;
  CallerLine line = CallerLine::kLocal;
  int handle = -1;             // DOOR32.SYS: the descriptor of the serial line or the socket
  int com_number = 0;          // DOOR.SYS: n of "COMn:"
  long speed = 0;              // bits per second; 0 when the board gives none
  std::string board_software;  // DOOR32.SYS line 4
  int node = 1;
  int record = 1;    // user record number, from 1
  std::string name;  // the full name (the alias when the board gives no name)
  std::string city;
  int security = 0;
  int times_on = 0;                    // cut at 32767
  int minutes_left = 0;                // cut at 32767
  std::optional<std::string> last_on;  // YYMMDD
  Graphics graphics = Graphics::kColour;
  bool display = true;
  bool page_bell = false;
  bool alarm = false;
  bool error_corrected = false;
  std::string sysop_name;  // DOOR.SYS line 35; empty when not given

  bool operator==(const BoardCaller&) const = default;
};

// The lines of a text file written by DOS or by Linux tools: without their
// line ends (CR LF or LF), up to a Ctrl-Z, the last one with or without a
// line end.
std::vector<std::string_view> text_lines(std::string_view bytes);

// True when the text holds a control character: a byte below 32, or 127.
// Code page 437 letters from 128 up are no control characters.
bool has_control_character(std::string_view text);

// Reads a DOOR32.SYS or a DOOR.SYS; DropFileError when it is neither or is
// malformed.
BoardCaller read_board_drop_file(std::string_view bytes);

}  // namespace morvane::adapter
