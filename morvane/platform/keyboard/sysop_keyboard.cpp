// The sysop's keyboard of two sources; see the header.
#include "morvane/platform/keyboard/sysop_keyboard.h"

namespace morvane::platform {

Keyboard& SysopKeyboard::next() {
  if (pair_ != nullptr) return *pair_;
  return local_.key_waiting() ? local_ : watcher_;
}

bool SysopKeyboard::key_waiting() {
  if (pair_ != nullptr) return pair_->key_waiting();
  return local_.key_waiting() || watcher_.key_waiting();
}

int SysopKeyboard::read_byte() {
  Keyboard& source = next();
  const int byte = source.read_byte();
  pair_ = pair_ == nullptr && byte == 0 ? &source : nullptr;
  last_ = &source;
  return byte;
}

}  // namespace morvane::platform
