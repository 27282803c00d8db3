// DOOR_CLOSE: the farewell, plain colours and the PCBOARD.SYS write-back.
//
// The dot animation reads the whole-second clock: a dot whenever more than
// 0.7 seconds have passed since the last one, until 2.5 seconds have passed,
// which gives three dots in colours 1, 2 and 3. Between readings it sleeps in
// the toolkit's one wait step. The elapsed time of the last dot is kept for the
// whole run, so a second pass (after a failure in the first) shows no dots
// unless it runs longer than the first.
#include "morvane/toolkit/closing.h"

#include "morvane/prim/screen.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/drop_file.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/wait.h"

namespace morvane::toolkit {

namespace {

void dot_animation(Session& s) {
  CLOCK_READ(s);
  double start = s.SECSNOW;
  int dots = 0;
  for (;;) {
    CLOCK_READ(s);
    double elapsed = seconds_between(start, s.SECSNOW);
    if (elapsed - s.state().last_dot_elapsed > 0.7) {
      ++dots;
      put_piece(s, dots, " .");
      s.state().last_dot_elapsed = elapsed;
    }
    if (elapsed >= 2.5) return;
    wait_step(s);
  }
}

}  // namespace

void DOOR_CLOSE(Session& s) {
  run_end_hooks(s, false);  // the door's, before the farewell
  ++s.state().door_close_entries;
  s.state().channel2.reset();  // a file a failed step may have left open
  OUT_PUT(s);
  s.TABCOL = (58 - static_cast<int>(s.PROGNAME_S.size())) / 2;
  if (s.PROGNAME_S.size() > 58 && s.PROGNAME_S.size() % 2 == 1) --s.TABCOL;  // rounded down
  put_piece(s, colour::kGreen, "Thank you for using ");
  put_piece(s, colour::kWhite, s.PROGNAME_S);
  put_line(s, colour::kGreen, " !");
  OUT_PUT(s);
  put_piece(s, colour::kYellow, "Closing ");
  put_piece(s, colour::kWhite, s.PROGNAME_S);
  put_piece(s, colour::kRed, " DOOR ");
  put_piece(s, colour::kYellow, "please wait, ");
  put_piece(s, colour::kCyan, s.FIRSTNAME_S);
  dot_animation(s);
  put_line(s, colour::kMagenta, " Click !");
  put_piece(s, colour::kGreen, "Returning to ");
  put_piece(s, colour::kWhite, s.BBSNAME_S);
  put_piece(s, colour::kGreen, ".  Please wait while ");
  put_piece(s, colour::kRed, s.BBSTYPE_S);
  put_line(s, colour::kGreen, " reloads . . .");
  s.FORECOLOR = colour::kWhite;
  s.BOLD = 0;
  COLOR_SEQ(s);
  OUT_PUT(s);
  auto& screen = s.pc.screen;
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
  put_cursor_back(s);
  if (s.SYSREAD == 1) write_back_drop_file(s);
  DOOR_EXIT(s);
}

}  // namespace morvane::toolkit
