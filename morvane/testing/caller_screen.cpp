// The caller's screen; see the header.
#include "morvane/testing/caller_screen.h"

#include <algorithm>

namespace morvane::testing {

namespace {

constexpr char kEscape = 0x1B;
constexpr char kFormFeed = 0x0C;
constexpr char kShiftOut = 0x0E;  // ends a tune

}  // namespace

// Each byte meets one of three states in turn: inside a tune, after a held ESC "[", or after a
// held ESC. The state outlives the call, so a tune may start in one call and end in a later one.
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
        // Not a tune: the held ESC "[" goes back in front of this byte, so the console gets the
        // bytes in their order.
        plain += "\x1b[";
        plain += byte;
      }
      continue;
    }
    if (pending_ == "\x1b" && byte == '[') {
      pending_ += byte;
      continue;
    }
    // An ESC not followed by "[" is released here. With two ESCs in a row the first goes to the
    // console and the second is held.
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

void CallerScreen::keep_before_clear() {
  if (!screen.text().empty()) cleared_.emplace_back(screen);
}

void CallerScreen::draw(std::string_view bytes) {
  constexpr std::string_view kClearSequence = "\x1b[2J";
  while (!bytes.empty()) {
    // npos is the largest value, so min gives the nearer clear, or npos when there is neither. For
    // "ab", form feed, "cd" it is 2: "ab" is written, the screen kept, three bytes dropped, and
    // "cd" left for the next turn.
    const std::size_t clear = std::min(bytes.find(kFormFeed), bytes.find(kClearSequence));
    console.write(bytes.substr(0, clear));
    if (clear == std::string_view::npos) return;
    keep_before_clear();
    if (bytes[clear] == kFormFeed) {
      screen.scroll_up(1, 1, platform::VirtualScreen::kRows, platform::VirtualScreen::kColumns,
                       console.attribute(), 0);
      screen.set_cursor(1, 1);
      bytes.remove_prefix(clear + 1);
    } else {
      console.write(kClearSequence);
      bytes.remove_prefix(clear + kClearSequence.size());
    }
  }
}

}  // namespace morvane::testing
