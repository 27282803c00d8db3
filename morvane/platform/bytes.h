// Byte strings of the system.
//
// Every text of the system is a counted byte string in code page 437, as the
// board stores it: no terminator, any byte value allowed. std::string serves
// as the container; conversion to UTF-8 happens only at the edges that face a
// UTF-8 terminal (the terminal mirror, and the caller's line when asked).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace morvane {

// One spelling for the whole project: every namespace of it finds these.
using Bytes = std::string;
using BytesView = std::string_view;

}  // namespace morvane

namespace morvane::platform {

// The bytes of a text as the values 0 to 255 they are (char may be signed).
inline std::span<const unsigned char> byte_values(BytesView bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

}  // namespace morvane::platform
