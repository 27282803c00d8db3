// The byte coding of the caller's line: UTF-8 and telnet, in their order.
#include "morvane/platform/lines/line_coding.h"

namespace morvane::platform {

void LineCoding::reset() {
  telnet_.reset();
  utf8_ = Utf8ToCp437();
}

// Only the decoder is replaced; telnet_ keeps its state because the connection goes on.
void LineCoding::set_utf8(bool utf8) {
  options_.utf8 = utf8;
  utf8_ = Utf8ToCp437();
}

Bytes LineCoding::to_caller(BytesView bytes) const {
  if (!options_.utf8 && !options_.telnet) return Bytes(bytes);
  // Conversion comes before the doubling: a door byte 0xFF doubled first would be converted as two
  // characters.
  Bytes text = options_.utf8 ? cp437_to_utf8(bytes) : Bytes(bytes);
  return options_.telnet ? telnet_escape(text) : text;
}

Bytes LineCoding::from_caller(BytesView raw) {
  // telnet_ keeps state between calls, so feed it each raw byte once, in order.
  Bytes data = options_.telnet ? telnet_.receive(raw) : Bytes(raw);
  return options_.utf8 ? utf8_.feed(data) : data;
}

Bytes LineCoding::take_answers() {
  return options_.telnet ? telnet_.take_answers() : Bytes();
}

Bytes LineCoding::opening() {
  return options_.telnet ? telnet_.offers() : Bytes();
}

}  // namespace morvane::platform
