#include "door/kravmsgs.h"

#include "toolkit/closing.h"

namespace door {

const char* const kBanner = "Morvane 3.6 for C++20 on Linux";

void KRAVMSGS_MAIN(toolkit::Session& s) { toolkit::DOOR_CLOSE(s); }

}  // namespace door
