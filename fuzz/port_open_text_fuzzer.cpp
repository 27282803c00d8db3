// Fuzzes the port open text reader with any text.
//
// A text is either refused with failure 64 (bad file name) or read into a
// request whose every part is in range; written out again in the plain form
// ("COM1:2400,N,8,1,DS"), it reads back as the same request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "morvane/platform/failure.h"
#include "morvane/platform/lines/port_open_text.h"

namespace {

std::string plain_form(const morvane::platform::PortOpenRequest& r) {
  std::string text = "COM" + std::to_string(r.port) + ":" + std::to_string(r.speed) + "," +
                     r.parity + "," + std::to_string(r.data_bits) + "," +
                     std::to_string(r.stop_bits);
  if (r.ignore_data_set_ready) text += ",DS";
  if (r.ignore_carrier_detect) text += ",CD";
  if (r.ignore_clear_to_send) text += ",CS";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  morvane::platform::PortOpenRequest request;
  try {
    request = morvane::platform::parse_port_open_text(text);
  } catch (const morvane::platform::Failure& failure) {
    if (failure.number() != morvane::platform::failure::kBadFileName) std::abort();
    return 0;
  }
  if (request.port < 1 || request.port > 9 || request.speed < 1 || request.speed > 9999999)
    std::abort();
  if (request.parity != 'N' && request.parity != 'E' && request.parity != 'O') std::abort();
  if (request.data_bits != 7 && request.data_bits != 8) std::abort();
  if (request.stop_bits != 1 && request.stop_bits != 2) std::abort();
  if (morvane::platform::parse_port_open_text(plain_form(request)) != request) std::abort();
  return 0;
}
