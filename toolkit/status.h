// The status rows 24 and 25 of the local screen.
#pragma once

#include "toolkit/session.h"

namespace toolkit {

// Draws both rows from scratch and narrows the window to rows 1-23.
void STATUS_DRAW(Session& s);

}  // namespace toolkit
