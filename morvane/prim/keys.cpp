// Keyboard primitives: DOS standard input without echo, on the keyboard layer.
//
// An extended key (function keys, cursor keys, Alt combinations) arrives as a
// 0 byte followed by its scan code; the primitives hand back the scan code
// alone and say by their result that it was one. Only KEY_GET waits, and it
// waits by sleeping in the machine's one event wait, never by spinning.
#include "morvane/prim/keys.h"

namespace morvane::prim {

namespace {

// Stores a key's byte as the first character of `key`. The callers always
// pass at least one character; an empty string has no room and stays empty.
void store(Bytes& key, int byte) {
  if (!key.empty()) key[0] = static_cast<char>(byte);
}

}  // namespace

int KEY_WAITING(platform::Keyboard& keyboard) {
  return keyboard.key_waiting() ? -1 : 0;
}

int KEY_GET(platform::Machine& pc, Bytes& key) {
  while (!pc.keyboard.key_waiting()) pc.wait.wait({});
  int byte = pc.keyboard.read_byte();
  if (byte != 0) {
    store(key, byte);
    return 0;
  }
  // The scan code is the next byte; wait for it the same way.
  while (!pc.keyboard.key_waiting()) pc.wait.wait({});
  store(key, pc.keyboard.read_byte());
  return -1;
}

int KEY_POLL(platform::Keyboard& keyboard, Bytes& key) {
  if (!keyboard.key_waiting()) return 0;
  int byte = keyboard.read_byte();
  if (byte != 0) {
    store(key, byte);
    return 1;
  }
  // The keyboard delivers the scan code together with its 0 byte. Should it
  // ever be missing, the key is reported as extended with scan code 0, which
  // names no key, rather than waiting here.
  store(key, keyboard.key_waiting() ? keyboard.read_byte() : 0);
  return -1;
}

}  // namespace morvane::prim
