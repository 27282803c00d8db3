// The tracking flag: one byte that every program on the machine shares and
// that keeps its value between runs until the machine restarts.
//
// On Linux it is a one-byte POSIX shared-memory object (on tmpfs, so a reboot
// clears it), named by the setting MORVANE_FLAG. test_and_set() is atomic, so
// two nodes setting the flag at the same moment can never both win.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SharedFlag {
 public:
  virtual ~SharedFlag() = default;
  virtual std::uint8_t read() = 0;
  virtual void write(std::uint8_t value) = 0;
  // Writes `value` when the byte is 0 and returns true; otherwise leaves it
  // and returns false. One atomic step.
  virtual bool set_if_clear(std::uint8_t value) = 0;
};

class FakeSharedFlag : public SharedFlag {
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

inline constexpr const char* kDefaultFlagName = "/morvane-flag-04ff";

// Opens (creating when needed) the shared-memory flag; Failure on error.
std::unique_ptr<SharedFlag> open_linux_shared_flag(const std::string& name);

}  // namespace platform
