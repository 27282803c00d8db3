// System primitives: the DOS services of the command tail, find-first, the
// program's exit, the time of day and standard output.
//
// The command tail is the one DOS keeps in the program segment prefix: the
// arguments as typed, usually with a leading blank. Find-first sees ordinary
// files only (read-only ones included), never directories or hidden files.
#include "morvane/prim/system.h"

#include "morvane/platform/failure.h"

namespace morvane::prim {

int COMMAND_TAIL(platform::Process& process, Bytes& buffer) {
  const Bytes tail = process.command_tail();
  if (tail.empty()) return -1;
  Bytes::size_type skipped = 0;
  while (skipped < tail.size() && tail[skipped] == ' ') ++skipped;
  const auto count = tail.size() - skipped;
  if (count > buffer.size()) return -1;
  tail.copy(buffer.data(), count, skipped);
  return static_cast<int>(count);
}

int FILE_EXISTS(platform::FileSystem& files, const Bytes& name) {
  // The callers end the name with a NUL for DOS; the name stops there.
  const Bytes pattern = name.substr(0, name.find('\0'));
  if (pattern.empty()) return -1;
  try {
    return files.find_first(pattern) ? 0 : -1;
  } catch (const platform::Failure&) {
    // A failed search (bad path, bad name) only means that nothing matched.
    return -1;
  }
}

void EXIT_CODE(platform::VirtualScreen& screen, int code) {
  // The standard underline cursor of the adapter: scan lines 11-12 on the
  // monochrome mode 7, 6-7 on the others.
  if (screen.video_mode() == 7) {
    screen.set_cursor_shape(11, 12);
  } else {
    screen.set_cursor_shape(6, 7);
  }
  platform::end_program(code);
}

void GET_TIME(platform::Clock& clock, int& hour, int& minute, int& second, std::int32_t& total) {
  const platform::LocalTime now = clock.now();
  hour = now.hour;
  minute = now.minute;
  second = now.second;
  total = static_cast<std::int32_t>(hour) * 3600 + minute * 60 + second;
}

void DOS_PRINT(platform::Process& process, const Bytes& text) {
  if (text.empty()) return;
  process.write_standard_output(text);
}

}  // namespace morvane::prim
