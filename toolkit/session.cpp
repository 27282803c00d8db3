// The channel column of the door session's output channels.
#include "toolkit/session.h"

#include <string>

namespace toolkit {

void ChannelColumn::advance(platform::BytesView bytes) {
  for (unsigned char c : bytes) {
    if (c == '\r' || c == '\n')
      column = 1;
    else
      ++column;
  }
}

Bytes decimal_text(long number) {
  return number < 0 ? std::to_string(number) : " " + std::to_string(number);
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
