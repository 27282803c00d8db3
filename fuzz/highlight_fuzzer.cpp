// Fuzzes the prompt highlighter with any text, colours and blink flag.
//
// Input: three bytes of foreground, background and blink, then the text. The
// result must start with the normal sequence, end with ESC "[0m", be at
// least as long as the text plus both, and leave the bytes of `out` past it
// as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "morvane/prim/highlight.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int foreground = data[0] % 10;
  const int background = data[1] % 10;
  const int blink = data[2] % 3;
  const morvane::Bytes text(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t room = data[2] / 3 * 4;  // from no room to far more than the result
  morvane::Bytes out(room, '\xAA');

  morvane::prim::HIGH_LIGHT(text, out, foreground, background, blink);

  morvane::Bytes alone;
  morvane::prim::HIGH_LIGHT(text, alone, foreground, background, blink);
  const morvane::Bytes normal{'\x1b',
                              '[',
                              '0',
                              ';',
                              '1',
                              ';',
                              '3',
                              static_cast<char>('0' + foreground),
                              ';',
                              '4',
                              static_cast<char>('0' + background),
                              'm'};
  if (alone.compare(0, normal.size(), normal) != 0) std::abort();
  if (alone.size() < text.size() + normal.size() + 4) std::abort();
  if (alone.compare(alone.size() - 4, 4, "\x1b[0m") != 0) std::abort();
  if (out.size() != (room > alone.size() ? room : alone.size())) std::abort();
  if (out.compare(0, alone.size(), alone) != 0) std::abort();
  for (std::size_t i = alone.size(); i < out.size(); ++i) {
    if (out[i] != '\xAA') std::abort();
  }
  return 0;
}
