// Channel #2: the one board or toolkit file open at a time.
#include "morvane/toolkit/channels.h"

#include "morvane/platform/failure.h"

namespace toolkit {

platform::File& channel2_file(Session& s) {
  if (!s.channel2) {
    throw platform::Failure(platform::failure::kBadFileMode, "no file open on channel #2");
  }
  return *s.channel2;
}

void port_write(Session& s, platform::BytesView bytes) {
  s.pc.line.write(bytes);
  s.port_column.advance(bytes);
}

void console_write(Session& s, platform::BytesView bytes) {
  s.pc.console.set_window_bottom(s.WINBOTTOM);
  s.pc.console.write(bytes);
  s.console_column.advance(bytes);
}

}  // namespace toolkit
