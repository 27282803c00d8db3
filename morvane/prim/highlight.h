// The prompt highlighter: option keys between brackets in colours of their own.
#pragma once

#include "morvane/platform/bytes.h"

namespace morvane::prim {

// Writes the highlighted form of `text` into `out` from its first character.
// `out` grows when the result is longer than it; characters of `out` after
// the result keep their value.
void HIGH_LIGHT(const Bytes& text, Bytes& out, int foreground, int background, int blink);

}  // namespace morvane::prim
