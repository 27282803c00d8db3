// The channel column of the door session's output channels.
#include "morvane/toolkit/session.h"

namespace toolkit {

void ChannelColumn::advance(platform::BytesView bytes) {
  for (char c : bytes) {
    if (c == '\r' || c == '\n')
      column = 1;
    else
      ++column;
  }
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

}  // namespace toolkit
