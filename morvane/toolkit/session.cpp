// The session record with its bookkeeping, and the channel column.
#include "morvane/toolkit/session.h"

#include "morvane/toolkit/session_state.h"

namespace morvane::toolkit {

Session::Session(platform::Machine& machine)
    : pc(machine), state_(std::make_unique<SessionState>()) {}

Session::~Session() = default;

void ChannelColumn::advance(BytesView bytes) {
  // A line end (CR or LF) brings the column back to 1 and every other byte
  // moves it on by one: only the bytes after the last line end count.
  // (A plain scan from the end: find_last_of looks each byte up in its set.)
  std::size_t after_end = bytes.size();
  while (after_end > 0 && bytes[after_end - 1] != '\r' && bytes[after_end - 1] != '\n') --after_end;
  if (after_end == 0)
    column += static_cast<int>(bytes.size());
  else
    column = 1 + static_cast<int>(bytes.size() - after_end);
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
