// The local keyboard, as DOS standard input without echo gives it.
//
// read_byte() yields one byte: an ordinary key is its code page 437 byte; an
// extended key (function keys, cursor keys, Alt-letters) is a 0 byte followed
// by its scan code on the next read. Only the local keyboard can produce an
// extended key. Nothing here blocks: the waits of the toolkit sleep in
// EventWait until a key may be there.
#pragma once

#include <deque>
#include <string_view>

namespace morvane::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool key_waiting() = 0;
  // Only called when key_waiting() is true.
  virtual int read_byte() = 0;
  // The byte read_byte() would give next, left in place. Only called when
  // key_waiting() is true.
  virtual int peek_byte() = 0;
  // A descriptor to poll for keys, or -1 when there is none (headless).
  virtual int poll_descriptor() const { return -1; }
};

}  // namespace morvane::platform
