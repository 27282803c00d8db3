// What happens to the bytes between the door and the caller's line.
//
// The door speaks code page 437. For a caller whose terminal speaks UTF-8 the
// bytes to the caller are converted to UTF-8 and the caller's UTF-8 back to
// code page 437; for a telnet connection 0xFF is doubled on the way out and
// telnet commands are taken out on the way in. Order: out, UTF-8 first and
// then the telnet doubling; in, the telnet filter first and then the UTF-8
// decoding. With both off the bytes pass as they are.
#pragma once

#include "morvane/platform/bytes.h"
#include "morvane/platform/cp437.h"
#include "morvane/platform/lines/telnet.h"

namespace morvane::platform {

struct LineCodingOptions {
  bool telnet = false;
  bool utf8 = false;
};

class LineCoding {
 public:
  explicit LineCoding(LineCodingOptions options = {}) : options_(options) {}
  const LineCodingOptions& options() const { return options_; }
  // Neither telnet nor UTF-8: every byte passes as it is, both ways.
  bool passes_as_is() const { return !options_.utf8 && !options_.telnet; }

  // A fresh connection: no half-received command or character left over.
  void reset();
  // The caller's terminal found to speak UTF-8 (or not): the coding from
  // here on, with no half-received character left over.
  void set_utf8(bool utf8);
  // The bytes that go on the wire for `bytes` of the door.
  Bytes to_caller(BytesView bytes) const;
  // The door's bytes among `raw` bytes from the wire.
  Bytes from_caller(BytesView raw);
  // The most bytes the next from_caller() gives beyond the count of raw
  // bytes it is fed: 1 while a UTF-8 character is half received, else 0
  // (telnet only ever takes bytes out).
  std::size_t most_growth() const { return options_.utf8 && utf8_.holding() ? 1 : 0; }
  // Telnet answers to send since the last call (empty without telnet).
  Bytes take_answers();
  // What the line sends as it opens: the telnet offers, or nothing.
  Bytes opening();

 private:
  LineCodingOptions options_;
  TelnetFilter telnet_;
  Utf8ToCp437 utf8_;
};

}  // namespace morvane::platform
