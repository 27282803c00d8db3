// Keyboard primitives: DOS standard input without echo.
#pragma once

#include "morvane/platform/bytes.h"
#include "morvane/platform/keyboard/keyboard.h"
#include "morvane/platform/machine.h"

namespace morvane::prim {

// -1 when a key is waiting, else 0; nothing is taken.
int KEY_WAITING(platform::Keyboard& keyboard);
// Waits (sleeping in the machine's event wait) for a key. An ordinary key goes
// into key[0] with result 0; an extended key's scan code with result -1.
int KEY_GET(platform::Machine& pc, Bytes& key);
// No key: 0 at once, `key` unchanged. Otherwise as KEY_GET: 1 for an
// ordinary key, -1 for an extended key (scan code stored).
int KEY_POLL(platform::Keyboard& keyboard, Bytes& key);

}  // namespace morvane::prim
