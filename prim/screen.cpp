// Screen primitives on the virtual screen.
#include "prim/screen.h"

namespace prim {

int MAKE_ATTR(int foreground, int background) { return foreground + 16 * (background & 15); }

}  // namespace prim
