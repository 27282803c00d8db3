// The fake tracking flag: one byte in memory.
#pragma once

#include <cstdint>

#include "morvane/platform/shared_flag.h"

namespace morvane::testing {

class FakeSharedFlag : public platform::SharedFlag {
 public:
  std::uint8_t read() override { return value_; }
  void write(std::uint8_t value) override { value_ = value; }
  bool set_if_clear(std::uint8_t value) override {
    if (value_ != 0) return false;
    value_ = value;
    return true;
  }

 private:
  std::uint8_t value_ = 0;
};

}  // namespace morvane::testing
