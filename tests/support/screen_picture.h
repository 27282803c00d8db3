// Everything a person at the virtual screen could see (every cell and the
// cursor's place), plus the bell count, as one value tests can compare.
#pragma once

#include <vector>

#include "morvane/platform/console/video.h"

namespace morvane::testing_support {

struct ScreenPicture {
  std::vector<platform::Cell> cells;
  int row = 0;
  int column = 0;
  int bells = 0;
  bool operator==(const ScreenPicture&) const = default;
};

inline ScreenPicture picture(const platform::VirtualScreen& screen) {
  ScreenPicture p;
  for (int row = 1; row <= platform::VirtualScreen::kRows; ++row) {
    for (int column = 1; column <= platform::VirtualScreen::kColumns; ++column) {
      p.cells.push_back(screen.cell(row, column));
    }
  }
  p.row = screen.cursor_row();
  p.column = screen.cursor_column();
  p.bells = screen.bells();
  return p;
}

}  // namespace morvane::testing_support
