// The sysop's keys and the pause that keeps serving them.
#include "toolkit/sysop_keys.h"

#include "prim/keys.h"
#include "prim/screen.h"
#include "toolkit/clock.h"
#include "toolkit/colours.h"

namespace toolkit {

void SYSOP_KEYS(Session& s) {
  // A key the toolkit does not act on: the colours are sent afresh with the
  // next line, the cursor is put back, and KEY_S keeps the scan code for the
  // caller of SYSOP_KEYS.
  auto& screen = s.pc.screen;
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
  s.LASTFORE = -1;
  COLOR_SEQ(s);
  prim::CURSOR_PLACE(screen, s.CURROW, s.CURCOL, s.CURSORON, s.CURSTART, s.CURSTOP);
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
}

void PAUSE_TENTHS(Session& s) {
  CLOCK_READ(s);
  double start = s.SECSNOW;
  for (;;) {
    s.KEY_S.assign(1, ' ');  // one blank
    int key = prim::KEY_POLL(s.pc.keyboard, s.KEY_S);
    if (key == 0) {
      s.KEY_S.clear();
    } else if (key == 1) {
      s.KEY_S.clear();  // an ordinary key is taken and dropped
    } else {
      SYSOP_KEYS(s);
      s.KEYBUF_S += s.KEY_S;
    }
    CLOCK_READ(s);
    if (seconds_between(start, s.SECSNOW) >= s.PAUSE / 10.0) return;
    if (key == 0) s.pc.wait.wait_for_event();
  }
}

}  // namespace toolkit
