// The status rows. Rows 24 and 25 belong to the sysop; the caller's window is
// rows 1 to 23 while they are shown.
#include "toolkit/status.h"

namespace toolkit {

void STATUS_DRAW(Session& s) { s.WINBOTTOM = 23; }

}  // namespace toolkit
