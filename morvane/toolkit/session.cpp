// The session record with its bookkeeping, and the channel column.
#include "morvane/toolkit/session.h"

#include <string.h>

#include "morvane/toolkit/session_state.h"

namespace morvane::toolkit {

Session::Session(platform::Machine& machine)
    : pc(machine), state_(std::make_unique<SessionState>()) {}

Session::~Session() = default;

void ChannelColumn::advance(BytesView bytes) {
  // A line end (CR or LF) brings the column back to 1 and every other byte
  // moves it on by one: only the bytes after the last line end count.
  // (Two scans from the end: find_last_of looks each byte up in its set.)
  if (bytes.empty()) return;
  const auto* cr = static_cast<const char*>(memrchr(bytes.data(), '\r', bytes.size()));
  const auto* lf = static_cast<const char*>(memrchr(bytes.data(), '\n', bytes.size()));
  const char* last_end = cr > lf ? cr : lf;  // either may be null
  if (last_end == nullptr)
    column += static_cast<int>(bytes.size());
  else
    column = static_cast<int>(bytes.data() + bytes.size() - last_end);
}

Bytes ChannelColumn::tab_to(int n) const {
  Bytes out;
  int at = column;
  if (at > n) {
    out = "\r\n";
    at = 1;
  }
  if (n > at) out.append(static_cast<size_t>(n - at), ' ');
  return out;
}

}  // namespace morvane::toolkit
