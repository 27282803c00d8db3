// Reading DOOR32.SYS and DOOR.SYS; see the header for the line layouts.
#include "adapter/board_drop_file.h"

#include "morvane/toolkit/field_image.h"

namespace morvane::adapter {

// The views point into `bytes`, so whoever passes the text must keep it alive as long as the lines
// are in use. An empty text, or one that starts with Ctrl-Z, gives no lines at all.
std::vector<std::string_view> text_lines(std::string_view bytes) {
  // Without a Ctrl-Z, find() gives npos and substr() keeps the whole text.
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A last line without a line feed ends the loop here. With one, the remainder becomes empty
    // and the while condition ends it, so "a\n" is one line and not two, while "a\n\nb" keeps its
    // empty middle line.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

bool has_control_character(std::string_view text) {
  // The cast matters where char is signed: without it bytes from 128 up would be negative, count
  // as below 32, and names with accented letters would be refused.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  return false;
}

namespace {

using toolkit::trim_blanks;

// Changes ASCII letters only, whatever the locale, and leaves bytes from 128 up as they are.
std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// A piece of a line for a message, in quotes: its first 40 bytes at most,
// and "..." after the quotes when there is more. A backslash, a quote and
// every byte that is no printable ASCII show as an escape (\x1b), so that
// no control byte reaches the sysop's terminal or log, and a NUL does not
// cut the message short.
std::string quoted(std::string_view text) {
  constexpr std::size_t kMostQuoted = 40;
  constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text.substr(0, kMostQuoted)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  out += '"';
  if (text.size() > kMostQuoted) out += "...";
  return out;
}

// The lines of one drop file, each taken by its number with what it holds.
class Lines {
 public:
  // Keeps views and not copies, so a Lines must not outlive the bytes of the drop file. The second
  // text ends up in the message for a missing line, to tell the sysop how long the format is.
  Lines(std::vector<std::string_view> lines, std::string format_and_length)
      : lines_(std::move(lines)), format_and_length_(std::move(format_and_length)) {}

  std::size_t count() const { return lines_.size(); }

  // Refuses the file at its first missing line when it has fewer than
  // `count` lines.
  void require(std::size_t count) const {
    if (lines_.size() < count) line(static_cast<int>(lines_.size()) + 1);
  }

  // Numbers count from 1, as in the format descriptions; only the upper end is checked here, so
  // callers must not pass 0.
  std::string_view line(int number) const {
    if (number > static_cast<int>(lines_.size()))
      throw DropFileError(number, "missing (" + format_and_length_ + ")");
    return lines_[static_cast<std::size_t>(number - 1)];
  }

  // A whole number from `lowest` to `highest`; with `cut`, larger numbers are
  // taken as `highest`.
  long number(int n, const char* what, long lowest, long highest, bool cut = false) const {
    // A copy, so that `digits` below can view it and the messages can quote it.
    const std::string text = trim_blanks(line(n));
    bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = text;
    if (negative) digits.remove_prefix(1);
    // Nine digits at most keep the sum below within a 32-bit long (999999999). A lone "-", a
    // leading "+" and inner blanks are refused too, and leading zeros count as digits. The length
    // test comes before any cut, so a ten-digit number is refused even with `cut`.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
      throw DropFileError(n, std::string(what) + " " + quoted(text) + " is not a number");
    long value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    if (negative) value = -value;
    // Only the upper end is cut: with limits 0 and 32767, 99999 minutes become 32767, but -5 is
    // still refused below.
    if (cut && value > highest) value = highest;
    if (value < lowest || value > highest)
      throw DropFileError(n, std::string(what) + " " + std::to_string(value) + " is not from " +
                                 std::to_string(lowest) + " to " + std::to_string(highest));
    return value;
  }

  // A text without control characters, blanks around it dropped.
  std::string text(int n, const char* what) const {
    const std::string text = trim_blanks(line(n));
    if (has_control_character(text))
      throw DropFileError(n, std::string(what) + " holds a control character");
    return std::string(text);
  }

  bool yes_no(int n, const char* what) const {
    // Upper case is for the comparison only; the message quotes the line as the board wrote it.
    std::string code = upper(trim_blanks(line(n)));
    if (code == "Y") return true;
    if (code == "N") return false;
    throw DropFileError(n,
                        std::string(what) + " " + quoted(trim_blanks(line(n))) + " is not Y or N");
  }

 private:
  std::vector<std::string_view> lines_;
  std::string format_and_length_;
};

// These limits must stay within nine digits, the longest number that number() takes, and those
// cast to int by the readers must fit an int.
constexpr long kLargestRecord = 32767;  // PCBOARD.SYS keeps it in a 16-bit field
constexpr long kLargestCount = 32767;
constexpr long kLargestSpeed = 99999999;
constexpr long kLargestHandle = 1048575;

// "MM/DD/YY", "MM-DD-YY", or the same with a four-digit year, as YYMMDD.
std::string date_called(const Lines& lines, int n) {
  const std::string text = trim_blanks(lines.line(n));
  // Builds the error without throwing it, so each check below reads `throw bad()` and reports the
  // same line and text.
  auto bad = [&] {
    return DropFileError(n, "last date called " + quoted(text) + " is not MM/DD/YY");
  };
  // The length must be settled first: the fixed positions 2 and 5 read below exist only in a text
  // this long.
  if (text.size() != 8 && text.size() != 10) throw bad();
  const char separator = text[2];
  // Both separators must be the same, so "03/07-94" is refused.
  if ((separator != '/' && separator != '-') || text[5] != separator) throw bad();
  const std::string_view view = text;
  std::string_view month = view.substr(0, 2);
  std::string_view day = view.substr(3, 2);
  // The last two digits serve both lengths: "03/07/94" and "03/07/1994" both give "940307".
  std::string_view year = view.substr(view.size() - 2);
  // substr(6) is the whole year, so the century digits must be digits too, although the result
  // drops them. This check also has to precede the arithmetic on the characters.
  for (std::string_view part : {month, day, view.substr(6)})
    if (part.find_first_not_of("0123456789") != std::string_view::npos) throw bad();
  int month_number = (month[0] - '0') * 10 + (month[1] - '0');
  int day_number = (day[0] - '0') * 10 + (day[1] - '0');
  if (month_number < 1 || month_number > 12 || day_number < 1 || day_number > 31) throw bad();
  return std::string(year) + std::string(month) + std::string(day);
}

// What boards write in a date line for a date there has not been yet (a
// caller's first call): "Never." and "Never", "None", and the date of zeros
// in either layout; letters in either case. Such a line is no date.
bool is_no_date(std::string_view text) {
  const std::string code = upper(text);
  return code.empty() || code == "NEVER." || code == "NEVER" || code == "NONE" ||
         code == "00/00/00" || code == "00-00-00" || code == "00/00/0000" || code == "00-00-0000";
}

BoardCaller read_door32(const Lines& lines) {
  // Checked up front, so a short file is reported by its first missing line before any value in it
  // is judged.
  lines.require(11);
  BoardCaller caller;
  caller.format = DropFormat::kDoor32;
  // The cast relies on CallerLine listing local, serial and telnet in the order of the comm types
  // 0, 1 and 2; the range check keeps other values out.
  caller.line = static_cast<CallerLine>(lines.number(1, "comm type", 0, 2));
  caller.handle = static_cast<int>(lines.number(2, "comm handle", 0, kLargestHandle));
  caller.speed = lines.number(3, "speed", 0, kLargestSpeed);
  caller.board_software = lines.text(4, "board software name");
  caller.record = static_cast<int>(lines.number(5, "user record number", 1, kLargestRecord));
  caller.name = lines.text(6, "real name");
  std::string alias = lines.text(7, "alias");
  if (caller.name.empty()) caller.name = alias;
  if (caller.name.empty()) throw DropFileError(6, "no name, and no alias on line 7");
  caller.security = static_cast<int>(lines.number(8, "security level", 0, 255));
  caller.minutes_left = static_cast<int>(lines.number(9, "minutes left", 0, kLargestCount, true));
  long emulation = lines.number(10, "emulation", 0, 4);
  // Emulations 1 to 4 all count as colour; only 0 is plain.
  caller.graphics = emulation == 0 ? Graphics::kPlain : Graphics::kColour;
  caller.node = static_cast<int>(lines.number(11, "node number", 1, 255));
  return caller;
}

BoardCaller read_door_sys(const Lines& lines) {
  lines.require(31);  // the short form
  BoardCaller caller;
  caller.format = DropFormat::kDoorSys;
  // Line 1 is "COMn:", checked by the caller of this.
  std::string port = upper(trim_blanks(lines.line(1)));
  caller.com_number = std::stoi(port.substr(3));
  caller.line = caller.com_number == 0 ? CallerLine::kLocal : CallerLine::kSerial;
  caller.speed = lines.number(2, "speed", 0, kLargestSpeed);
  long data_bits = lines.number(3, "data bits", 7, 8);
  caller.node = static_cast<int>(lines.number(4, "node number", 1, 255));
  caller.display = lines.yes_no(6, "screen display");
  caller.page_bell = lines.yes_no(8, "page bell");
  caller.alarm = lines.yes_no(9, "caller alarm");
  caller.name = lines.text(10, "full name");
  caller.city = lines.text(11, "calling from");
  caller.security = static_cast<int>(lines.number(15, "security level", 0, 255));
  caller.times_on = static_cast<int>(lines.number(16, "times on", 0, kLargestCount, true));
  if (!is_no_date(trim_blanks(lines.line(17)))) caller.last_on = date_called(lines, 17);
  caller.minutes_left = static_cast<int>(lines.number(19, "minutes left", 0, kLargestCount, true));
  std::string graphics = upper(trim_blanks(lines.line(20)));
  if (graphics == "GR" || graphics == "RIP")
    caller.graphics = Graphics::kColour;
  else if (graphics == "NG")
    caller.graphics = Graphics::kPlain;
  else if (graphics == "7E")
    caller.graphics = Graphics::kSevenBit;
  else
    throw DropFileError(
        20, "graphics " + quoted(trim_blanks(lines.line(20))) + " is not GR, NG, 7E or RIP");
  if (data_bits == 7) caller.graphics = Graphics::kSevenBit;
  caller.record = static_cast<int>(lines.number(26, "user record number", 1, kLargestRecord));
  if (lines.count() >= 35) caller.sysop_name = lines.text(35, "sysop name");
  if (lines.count() >= 36 && caller.name.empty()) caller.name = lines.text(36, "alias");
  if (caller.name.empty()) throw DropFileError(10, "no name");
  if (lines.count() >= 38) caller.error_corrected = lines.yes_no(38, "error-correcting");
  return caller;
}

// "COMn:" with n from 0 to 99, the colon optional.
bool is_door_sys_port(std::string_view first_line) {
  std::string port = upper(trim_blanks(first_line));
  if (!port.empty() && port.back() == ':') port.pop_back();
  // The colon is already gone, so 4 or 5 characters mean one or two digits: "COM0:" and "com12"
  // pass, "COM:" and "COM100:" do not. read_door_sys() depends on this for its stoi().
  return port.size() >= 4 && port.size() <= 5 && port.compare(0, 3, "COM") == 0 &&
         port.find_first_not_of("0123456789", 3) == std::string::npos;
}

}  // namespace

BoardCaller read_board_drop_file(std::string_view bytes) {
  // Refused before it is split into lines; 0 marks an error of the file as a whole.
  if (bytes.size() > kLargestDropFile) throw DropFileError(0, "over 64 KB: no drop file");
  std::vector<std::string_view> lines = text_lines(bytes);
  if (lines.empty()) throw DropFileError(0, "empty");
  // The port is tested before the lines are moved into Lines. The result holds its own strings, so
  // the caller may drop `bytes` afterwards.
  if (is_door_sys_port(lines[0]))
    return read_door_sys(Lines(std::move(lines), "a DOOR.SYS has 31 or 52 lines"));
  const std::string first = trim_blanks(lines[0]);
  // Any run of digits is taken for a DOOR32.SYS, so a first line "7" is refused by read_door32()
  // with the range 0 to 2, which says more than the message below.
  if (!first.empty() && first.find_first_not_of("0123456789") == std::string_view::npos)
    return read_door32(Lines(std::move(lines), "a DOOR32.SYS has 11 lines"));
  throw DropFileError(1, quoted(first) +
                             " is neither a DOOR32.SYS comm type (0, 1, 2) nor a DOOR.SYS port "
                             "(COM0:, COM1:, ...)");
}

}  // namespace morvane::adapter
