// What a test looks for in a text: the screen's, the line's, a log's.
#pragma once

#include <cstddef>
#include <string>

namespace morvane::testing_support {

// The text holds `part` somewhere.
inline bool shows(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// How often `part` stands in the text (overlapping places counted).
inline std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace morvane::testing_support
