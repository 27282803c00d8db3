// The fake keyboard: keys typed by a test.
#pragma once

#include <deque>
#include <string_view>

#include "morvane/platform/keyboard/keyboard.h"

namespace morvane::testing {

// Keys typed by a test.
class FakeKeyboard : public platform::Keyboard {
 public:
  void type(std::string_view keys) {
    for (char c : keys) bytes_.push_back(static_cast<unsigned char>(c));
  }
  void press_extended(int scan_code) {
    bytes_.push_back(0);
    bytes_.push_back(scan_code);
  }
  bool key_waiting() override { return !bytes_.empty(); }
  int read_byte() override {
    int byte = bytes_.front();
    bytes_.pop_front();
    return byte;
  }
  int peek_byte() override { return bytes_.front(); }

 private:
  std::deque<int> bytes_;
};

}  // namespace morvane::testing
