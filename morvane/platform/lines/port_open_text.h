// The port open text: what the toolkit asks of the caller's line.
//
//   COM<port>:<speed>[,<parity>,<data bits>,<stop bits>]{,<option>}
//
// port a digit 1 to 9 (a serial line has devices for COM1 and COM2 only and
// raises 68, device unavailable, for the others); speed a whole number of bits
// per second with blanks around it allowed, since the board's 5-character
// speed field keeps its padding ("COM1:2400 ,N,8,1,DS,CD"); parity N, E or O;
// data bits 7 or 8; stop bits 1 or 2 (when the format is left out it is
// N,8,1); options DS, CD and CS in any order, each allowed more than once.
// Letters may be in either case; blanks around any field are ignored.
//
// A text that does not follow this raises failure 64 (bad file name).
#pragma once

#include "morvane/platform/bytes.h"

namespace morvane::platform {

struct PortOpenRequest {
  int port = 1;
  long speed = 0;
  char parity = 'N';  // 'N', 'E' or 'O'
  int data_bits = 8;
  int stop_bits = 1;
  bool ignore_data_set_ready = false;  // "DS": neither wait for nor check DSR
  bool ignore_carrier_detect = false;  // "CD": the same for carrier detect
  bool ignore_clear_to_send = false;   // "CS": the same for clear-to-send

  bool operator==(const PortOpenRequest&) const = default;
};

PortOpenRequest parse_port_open_text(BytesView text);

}  // namespace morvane::platform
