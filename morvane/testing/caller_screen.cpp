// The caller's screen; see the header.
#include "morvane/testing/caller_screen.h"

namespace morvane::testing {

namespace {

constexpr char kEscape = 0x1B;
constexpr char kFormFeed = 0x0C;
constexpr char kShiftOut = 0x0E;  // ends a tune

}  // namespace

void CallerScreen::feed(std::string_view bytes) {
  std::string plain;  // bytes for the console, drawn in one piece
  for (const char byte : bytes) {
    if (in_music_) {
      if (byte == kShiftOut) {
        tunes_.push_back(tune_);
        in_music_ = false;
      } else {
        tune_ += byte;
      }
      continue;
    }
    if (pending_ == "\x1b[") {
      pending_.clear();
      if (byte == 'M') {  // ESC "[M": a tune follows, its "M" part of the music text
        draw(plain);
        plain.clear();
        in_music_ = true;
        tune_.assign(1, 'M');
      } else {
        plain += "\x1b[";
        plain += byte;
      }
      continue;
    }
    if (pending_ == "\x1b" && byte == '[') {
      pending_ += byte;
      continue;
    }
    plain += pending_;
    pending_.clear();
    if (byte == kEscape) {
      pending_ = byte;
    } else {
      plain += byte;
    }
  }
  draw(plain);
}

void CallerScreen::draw(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t form_feed = bytes.find(kFormFeed);
    console.write(bytes.substr(0, form_feed));
    if (form_feed == std::string_view::npos) return;
    screen.scroll_up(1, 1, platform::VirtualScreen::kRows, platform::VirtualScreen::kColumns,
                     console.attribute(), 0);
    screen.set_cursor(1, 1);
    bytes.remove_prefix(form_feed + 1);
  }
}

}  // namespace morvane::testing
