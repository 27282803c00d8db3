// A door written in C (morvane/door_c.h) as a door of the C++ interface, for
// the C entry point and the testing kit; not installed.
#pragma once

#include <functional>

#include "morvane/door_c.h"
#include "morvane/toolkit/door_interface.h"

namespace morvane::toolkit {

// `who` as an Identity; a NULL text, or a NULL `who`, is empty.
Identity identity_of(const mv_identity* who);

// The body of a C++ door that calls `door` with `data` and a run over the
// Door it is given. The end of the run (a RunEnd) or a fault that a call of
// the door's kept is thrown again once `door` returns, so the run ends as a
// C++ door's would; and so it is after each hook and change of the door's.
std::function<void(Door&)> c_door_body(mv_door_function door, void* data);

}  // namespace morvane::toolkit
