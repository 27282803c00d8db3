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
  morvane::Bytes format(1, static_cast<char>(data[1]));
  const morvane::Bytes date(reinterpret_cast<const char*>(data + 2), size - 2);
  const morvane::Bytes before(room, '\xAA');
  morvane::Bytes out = before;

  const int result = morvane::prim::FORMAT_DATE(date, out, format);

  if (out.size() != room) std::abort();
  if (result != 0 && result != -1) std::abort();
  if (result == -1 && out != before) std::abort();
  return 0;
}
