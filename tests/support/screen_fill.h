// A virtual screen whose rows can be told apart: row 1 all 'A', row 2 all
// 'B', and so on, across all 80 columns, in one attribute.
#pragma once

#include <cstdint>

#include "morvane/platform/console/video.h"

namespace morvane::testing_support {

inline void fill_rows(platform::VirtualScreen& screen, std::uint8_t attr) {
  for (int row = 1; row <= platform::VirtualScreen::kRows; ++row) {
    for (int column = 1; column <= platform::VirtualScreen::kColumns; ++column) {
      screen.put(row, column, platform::Cell{static_cast<std::uint8_t>('A' + row - 1), attr});
    }
  }
}

}  // namespace morvane::testing_support
