// Fuzzes the filter morvane-watch puts between a node's bytes and its
// terminal (a node it trusts may still send anything).
//
// Input: one byte that says where to cut, then the bytes. Fed whole and in
// two pieces, in each mode, the filter must give the same text; what it
// lets through must pass it again unchanged; and of the node's screen no
// string sequence and no control byte but CR, LF, BEL and ESC may pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "morvane/platform/watch/watch_screen_filter.h"

namespace {

using morvane::platform::watch::ScreenFilter;

std::string filtered(std::string_view bytes, ScreenFilter::Mode mode, std::size_t cut) {
  ScreenFilter filter;
  filter.set_mode(mode);
  std::string out = filter.pass(bytes.substr(0, cut));
  out += filter.pass(bytes.substr(cut));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  for (const auto mode : {ScreenFilter::Mode::kScreen, ScreenFilter::Mode::kShell}) {
    const std::string whole = filtered(bytes, mode, bytes.size());
    if (filtered(bytes, mode, cut) != whole) std::abort();
    if (filtered(whole, mode, whole.size()) != whole) std::abort();
    if (mode != ScreenFilter::Mode::kScreen) continue;
    for (std::size_t at = 0; at < whole.size(); ++at) {
      const auto byte = static_cast<unsigned char>(whole[at]);
      if (byte < 0x20 && byte != '\r' && byte != '\n' && byte != 0x07 && byte != 0x1B) std::abort();
      if (byte == 0x1B && (at + 1 >= whole.size() || whole[at + 1] != '[')) std::abort();
    }
  }
  return 0;
}
