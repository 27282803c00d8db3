// Fuzzes the date formatter with any date, format letter and room.
//
// Input: one byte of room, one format byte, then the date. `out` must keep
// its length, and an unknown letter must leave it untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "morvane/prim/date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t room = data[0] % 16;
  platform::Bytes format(1, static_cast<char>(data[1]));
  const platform::Bytes date(reinterpret_cast<const char*>(data + 2), size - 2);
  const platform::Bytes before(room, '\xAA');
  platform::Bytes out = before;

  const int result = prim::FORMAT_DATE(date, out, format);

  if (out.size() != room) std::abort();
  if (result != 0 && result != -1) std::abort();
  if (result == -1 && out != before) std::abort();
  return 0;
}
