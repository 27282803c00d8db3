// Reading the port open text into its parts.
#include "morvane/platform/lines/port_open_text.h"

#include <cctype>
#include <vector>

#include "morvane/platform/failure.h"

namespace morvane::platform {

namespace {

// Never returns, so the parser's code after a check can rely on what it tested.
[[noreturn]] void bad_text(BytesView text, const char* why) {
  throw Failure(failure::kBadFileName, "port open text \"" + Bytes(text) + "\": " + why);
}

BytesView trimmed(BytesView field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

Bytes upper(BytesView field) {
  Bytes out(field);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Gives at least one field, even for empty text, so fields[0] always exists. Empty fields are
// kept: a trailing comma adds one, which the parser then refuses.
std::vector<BytesView> fields_of(BytesView text) {
  std::vector<BytesView> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    if (comma == BytesView::npos) {
      fields.push_back(trimmed(text.substr(start)));
      return fields;
    }
    fields.push_back(trimmed(text.substr(start, comma - start)));
    start = comma + 1;
  }
}

}  // namespace

PortOpenRequest parse_port_open_text(BytesView text) {
  PortOpenRequest request;
  std::size_t colon = text.find(':');
  if (colon == BytesView::npos) bad_text(text, "no ':' after the device");
  Bytes device = upper(trimmed(text.substr(0, colon)));
  // The length is tested first so that device[3] exists; it also refuses "COM10". Lower case
  // passes, as the name was raised above.
  if (device.size() != 4 || device.compare(0, 3, "COM") != 0 ||
      !std::isdigit(static_cast<unsigned char>(device[3])))
    bad_text(text, "the device is not COM and a digit");
  request.port = device[3] - '0';
  if (request.port == 0) bad_text(text, "there is no COM0");

  std::vector<BytesView> fields = fields_of(text.substr(colon + 1));
  BytesView speed = fields[0];
  // Seven digits at most keep the speed at or below 9999999, within a 32-bit integer.
  if (speed.empty() || speed.size() > 7) bad_text(text, "no speed");
  for (char c : speed) {
    if (!std::isdigit(static_cast<unsigned char>(c))) bad_text(text, "the speed is not a number");
    request.speed = request.speed * 10 + (c - '0');
  }
  // Catches "0" and also "000", which pass the digit test.
  if (request.speed == 0) bad_text(text, "speed 0");

  std::size_t next = 1;
  if (fields.size() > 1) {
    // The format comes whole or not at all: "2400" alone keeps the request's defaults, while
    // "2400,DS" is refused here because options may only follow the stop bits.
    if (fields.size() < 4) bad_text(text, "the line format needs parity, data bits and stop bits");
    Bytes parity = upper(fields[1]);
    if (parity != "N" && parity != "E" && parity != "O") bad_text(text, "parity not N, E or O");
    request.parity = parity[0];
    if (fields[2] != "7" && fields[2] != "8") bad_text(text, "data bits not 7 or 8");
    // The field is exactly one character by now, so its first is the whole value.
    request.data_bits = fields[2][0] - '0';
    if (fields[3] != "1" && fields[3] != "2") bad_text(text, "stop bits not 1 or 2");
    request.stop_bits = fields[3][0] - '0';
    next = 4;
  }
  // For "COM1:2400 ,N,8,1,DS,CD" this starts at index 4 and reads DS, then CD. With a speed alone,
  // next equals the field count and nothing runs. Options may come in any order, and a repeated
  // one changes nothing.
  for (; next < fields.size(); ++next) {
    Bytes option = upper(fields[next]);
    if (option == "DS")
      request.ignore_data_set_ready = true;
    else if (option == "CD")
      request.ignore_carrier_detect = true;
    else if (option == "CS")
      request.ignore_clear_to_send = true;
    else
      bad_text(text, "unknown option");
  }
  return request;
}

}  // namespace morvane::platform
