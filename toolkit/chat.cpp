// Sysop chat.
#include "toolkit/chat.h"

namespace toolkit {

void SYSOP_CHAT(Session& s) {
  if (s.LOCALMODE == 1 || s.CHATACTIVE == 1 || s.SCREENON == 0 || s.INMODE == 0) return;
}

}  // namespace toolkit
