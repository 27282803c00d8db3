// Fuzzes the adapter's reading of DOOR32.SYS and DOOR.SYS, and what it makes
// of a drop file it takes.
//
// Input: one byte of options (--stdio, --telnet), then the drop file. A file
// is either refused with a line within the file or taken; a file taken gives
// a PCBOARD.SYS of 128 bytes, one USERS record of 400, a configuration file
// of text lines, and export lines whose every value is one shell quote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "adapter/board_drop_file.h"
#include "adapter/door_settings.h"
#include "adapter/node_files.h"

namespace {

void check_export_lines(const std::string& lines) {
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) std::abort();  // every line ends
    std::string_view line(lines.data() + start, end - start);
    std::size_t equals = line.find('=');
    if (line.rfind("export MORVANE_", 0) != 0 || equals == std::string_view::npos) std::abort();
    std::string_view value = line.substr(equals + 1);
    // One quoted text: quotes only at the ends and in the '\'' of a quote.
    if (value.size() < 2 || value.front() != '\'' || value.back() != '\'') std::abort();
    std::string inner(value.substr(1, value.size() - 2));
    for (std::size_t at = inner.find("'\\''"); at != std::string::npos; at = inner.find("'\\''"))
      inner.erase(at, 4);
    if (inner.find('\'') != std::string::npos) std::abort();
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  morvane::adapter::LineOptions options;
  options.stdio = (data[0] & 1) != 0;
  if (data[0] & 2) options.telnet = (data[0] & 4) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  morvane::adapter::NodeRequest request;
  try {
    request.caller = morvane::adapter::read_board_drop_file(bytes);
    request.connection = morvane::adapter::choose_connection(
        request.caller, options,
        [](const std::string&) -> std::optional<std::string> { return "/dev/it's here"; });
  } catch (const morvane::adapter::DropFileError& error) {
    const std::size_t lines = morvane::adapter::text_lines(bytes).size();
    if (error.line() < 0 || static_cast<std::size_t>(error.line()) > lines + 1) std::abort();
    return 0;
  }
  request.folder = "/srv/bbs/node1";
  request.board_name = "Fuzz Board";
  morvane::adapter::NodeFiles files = morvane::adapter::node_files(request);
  if (files.pcboard_sys.size() != 128) std::abort();
  if (files.users_record.size() != morvane::adapter::kUsersRecordLength) std::abort();
  if (files.record < 1 || files.record > 32767) std::abort();
  for (std::string_view line : morvane::adapter::text_lines(files.configuration))
    if (morvane::adapter::has_control_character(line)) std::abort();
  check_export_lines(morvane::adapter::export_lines(request.connection));
  return 0;
}
