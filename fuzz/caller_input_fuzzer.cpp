// Feeds arbitrary bytes from a caller's line through the line coding, with
// telnet handling and UTF-8 decoding as the first byte chooses.
//
// The second and third bytes choose a split point; the rest arrives once
// whole and once in two pieces, and the door must get the same bytes either
// way. Decoding never lengthens the input (the receive buffer relies on it),
// and with telnet handling on no command byte reaches the door unless the
// caller doubled it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/line_coding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const platform::LineCodingOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0};
  const std::size_t split_choice = data[1] | data[2] << 8;
  const std::string_view raw(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t split = raw.empty() ? 0 : split_choice % (raw.size() + 1);

  platform::LineCoding whole(options);
  const platform::Bytes at_once = whole.from_caller(raw);
  if (at_once.size() > raw.size()) std::abort();
  whole.take_answers();

  platform::LineCoding pieces(options);
  platform::Bytes in_two = pieces.from_caller(raw.substr(0, split));
  in_two += pieces.from_caller(raw.substr(split));
  if (in_two != at_once) std::abort();

  if (options.telnet && !options.utf8) {
    std::size_t iac_in = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
      if (static_cast<std::uint8_t>(raw[i]) == 0xFF &&
          static_cast<std::uint8_t>(raw[i + 1]) == 0xFF) {
        ++iac_in;
        ++i;
      }
    }
    std::size_t iac_out = 0;
    for (char c : at_once) iac_out += static_cast<std::uint8_t>(c) == 0xFF;
    if (iac_out > iac_in) std::abort();
  }
  return 0;
}
