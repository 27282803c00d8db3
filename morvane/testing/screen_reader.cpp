// Reading a screen; see the header.
#include "morvane/testing/screen_reader.h"

namespace morvane::testing {

namespace {

// The PC's colour number (blue 1, red 4) to a door's (red 1, blue 4): bits 0
// and 2 trade places.
constexpr int kDoorColour[8] = {
    toolkit::colour::kBlack,  toolkit::colour::kBlue,  toolkit::colour::kGreen,
    toolkit::colour::kCyan,   toolkit::colour::kRed,   toolkit::colour::kMagenta,
    toolkit::colour::kYellow, toolkit::colour::kWhite,
};

}  // namespace

CellLook look_of_attribute(std::uint8_t attribute) {
  return CellLook{kDoorColour[attribute & 0x07], kDoorColour[(attribute >> 4) & 0x07],
                  (attribute & 0x08) != 0, (attribute & 0x80) != 0};
}

std::string ScreenReader::row(int row) const {
  std::string text = screen_->row_text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScreenReader::rows(int first, int last) const {
  std::string text;
  for (int n = first; n <= last; ++n) text += row(n) + "\n";
  text.erase(text.find_last_not_of('\n') + 1);
  return text;
}

int ScreenReader::row_of(std::string_view part) const {
  for (int n = 1; n <= platform::VirtualScreen::kRows; ++n)
    if (row(n).find(part) != std::string::npos) return n;
  return -1;
}

int ScreenReader::column_of(int row, std::string_view part) const {
  const std::size_t at = screen_->row_text(row).find(part);
  return at == std::string::npos ? -1 : static_cast<int>(at) + 1;
}

int ScreenReader::count(std::string_view part) const {
  int found = 0;
  if (part.empty()) return 0;
  for (int n = 1; n <= platform::VirtualScreen::kRows; ++n) {
    const std::string text = row(n);
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
      ++found;
  }
  return found;
}

}  // namespace morvane::testing
