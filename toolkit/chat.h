// Sysop chat.
#pragma once

#include "toolkit/session.h"

namespace toolkit {

void SYSOP_CHAT(Session& s);

}  // namespace toolkit
