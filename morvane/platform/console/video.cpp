// The virtual PC text screen: cells, cursor, window scrolling and the bell.
//
// Rows and columns are 1-based everywhere in this file; the cell array is
// indexed from 0 only inside at(). Every mutator compares before it writes,
// so generation() moves exactly when something a viewer could see changed.
#include "morvane/platform/console/video.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace morvane::platform {

VirtualScreen::VirtualScreen(Adapter adapter)
    : adapter_(adapter),
      // The standard underline cursor: the last two scan lines of the
      // character box, 14 lines high on monochrome, 8 on colour adapters.
      cursor_start_(adapter == Adapter::Monochrome ? 11 : 6),
      cursor_stop_(adapter == Adapter::Monochrome ? 12 : 7) {}

void VirtualScreen::set_cursor(int row, int column) {
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  if (row == row_ && column == column_) return;
  row_ = row;
  column_ = column;
  ++generation_;
}

void VirtualScreen::set_cursor_visible(bool visible) {
  if (visible == cursor_visible_) return;
  cursor_visible_ = visible;
  ++generation_;
}

void VirtualScreen::set_cursor_shape(int start, int stop) {
  if (start == cursor_start_ && stop == cursor_stop_) return;
  cursor_start_ = start;
  cursor_stop_ = stop;
  ++generation_;
}

void VirtualScreen::scroll_up(int top, int left, int bottom, int right, std::uint8_t attr,
                              int lines) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, 1, kRows);
  left = std::clamp(left, 1, kColumns);
  right = std::clamp(right, 1, kColumns);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // As the BIOS does: 0 (or a count past the window, or a negative count
  // that no caller means) blanks the whole window.
  if (lines <= 0 || lines > height) lines = height;
  const Cell blank{' ', attr};
  // A row's cells lie side by side, and a cell is its two bytes: a row is
  // moved and compared as one block, and the rows of a window as wide as the
  // screen, which every output line scrolls, as one block together.
  static_assert(std::has_unique_object_representations_v<Cell>);
  const std::size_t width = static_cast<std::size_t>(right - left) + 1;
  bool changed = false;
  const int kept = height - lines;  // the rows that move up; the rest are blanked
  if (width == static_cast<std::size_t>(kColumns) && kept > 0) {
    Cell* into = &at(top, 1);
    const Cell* from = &at(top + lines, 1);
    const std::size_t bytes = static_cast<std::size_t>(kept) * width * sizeof(Cell);
    if (std::memcmp(into, from, bytes) != 0) {
      std::memmove(into, from, bytes);
      changed = true;
    }
  } else {
    for (int row = top; row < top + kept; ++row) {
      Cell* into = &at(row, left);
      const Cell* from = &at(row + lines, left);
      // Once a row has changed the generation moves anyway: the rows after
      // it are copied without a look.
      if (changed || std::memcmp(into, from, width * sizeof(Cell)) != 0) {
        std::memcpy(into, from, width * sizeof(Cell));
        changed = true;
      }
    }
  }
  for (int row = top + kept; row <= bottom; ++row) {
    Cell* into = &at(row, left);
    changed = changed || std::any_of(into, into + width, [&](Cell c) { return c != blank; });
    std::fill(into, into + width, blank);
  }
  if (changed) ++generation_;
}

Cell VirtualScreen::cell(int row, int column) const {
  if (!on_screen(row, column)) return Cell{};
  return at(row, column);
}

void VirtualScreen::put(int row, int column, Cell cell) {
  if (!on_screen(row, column) || at(row, column) == cell) return;
  at(row, column) = cell;
  ++generation_;
}

std::size_t VirtualScreen::put_along_row(BytesView text, std::uint8_t attr) {
  const std::size_t room = static_cast<std::size_t>(kColumns - column_) + 1;
  const std::size_t count = std::min(text.size(), room);
  Cell* cells = &at(row_, column_);
  // Every cell written, and the changed ones counted: no branch per cell.
  std::uint64_t changed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Cell next{static_cast<std::uint8_t>(text[i]), attr};
    changed += cells[i] != next ? 1U : 0U;
    cells[i] = next;
  }
  generation_ += changed;
  // One step after each byte but one that lands on column 80.
  const std::size_t steps = count == room ? count - 1 : count;
  column_ += static_cast<int>(steps);
  generation_ += steps;
  return count;
}

void VirtualScreen::ring_bell() {
  ++bells_;
  ++generation_;
}

std::string VirtualScreen::row_text(int row) const {
  if (row < 1 || row > kRows) return {};
  std::string text(kColumns, ' ');
  for (int column = 1; column <= kColumns; ++column) {
    text[index(column)] = static_cast<char>(at(row, column).ch);
  }
  return text;
}

std::string VirtualScreen::text() const {
  std::string all;
  std::size_t shown = 0;  // length of all up to the last row that is not blank
  for (int row = 1; row <= kRows; ++row) {
    std::string line = row_text(row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 1) all += '\n';
    all += line;
    if (!line.empty()) shown = all.size();
  }
  all.resize(shown);
  return all;
}

}  // namespace morvane::platform
