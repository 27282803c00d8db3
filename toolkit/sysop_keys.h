// The sysop's keys and the pause that serves them.
//
// SYSOP_KEYS acts on the extended key whose scan code is in KEY_S.
// PAUSE_TENTHS waits PAUSE tenths of a second, sleeping between clock
// seconds, while it keeps serving the sysop keys.
#pragma once

#include "toolkit/session.h"

namespace toolkit {

void SYSOP_KEYS(Session& s);
void PAUSE_TENTHS(Session& s);

}  // namespace toolkit
