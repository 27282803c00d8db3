// The sysop's keyboard: the node's own keyboard and the watcher at the keys.
//
// The toolkit reads one keyboard; on a watched node its keys come from two
// places: the node's own terminal (when it has one) and the watcher who
// types (watch_server_linux.h), each through a key decoder of its own. This
// keyboard gives the keys of both, the node's own first when both have one,
// and never splits an extended key (a 0 byte and its scan code come from
// the same place). It remembers where the last byte read came from, so that
// the sysop's shell knows whose terminal it is for.
#pragma once

#include "morvane/platform/keyboard/keyboard.h"

namespace morvane::platform {

class SysopKeyboard : public Keyboard {
 public:
  SysopKeyboard(Keyboard& local, Keyboard& watcher) : local_(local), watcher_(watcher) {}

  bool key_waiting() override;
  int read_byte() override;
  int peek_byte() override { return next().peek_byte(); }
  void look_afresh() override {
    local_.look_afresh();
    watcher_.look_afresh();
  }

  // The last byte read came from the watcher at the keys.
  bool last_key_from_watcher() const { return last_ == &watcher_; }

 private:
  Keyboard& next();

  Keyboard& local_;
  Keyboard& watcher_;
  Keyboard* pair_ = nullptr;  // the source of an extended key's 0, until its scan code is read
  Keyboard* last_ = nullptr;
};

}  // namespace morvane::platform
