// The sysop chat's opening and closing lines and its loop.
#include "morvane/toolkit/chat.h"

#include "morvane/prim/keys.h"
#include "morvane/prim/screen.h"
#include "morvane/toolkit/char_in.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/sysop_keys.h"
#include "morvane/toolkit/time_limits.h"
#include "morvane/toolkit/wait.h"

namespace morvane::toolkit {

namespace {

constexpr char kEscape = 27;

// One turn's key: the type-ahead first, else the sysop's keyboard. Returns
// false when the sysop pressed Esc.
bool take_key(Session& s) {
  if (!s.KEYBUF_S.empty()) {
    s.KEY_S = s.KEYBUF_S.substr(0, 1);
    s.KEYBUF_S.erase(0, 1);
    return true;
  }
  keys_before_the_line(s);
  s.KEY_S.assign(1, ' ');
  const int key = prim::KEY_POLL(s.pc.keyboard, s.KEY_S);
  if (key == 0) {
    s.FORECOLOR = colour::kGreen;
    COLOR_SEQ(s);
    s.KEY_S.clear();
  } else if (key == 1 && s.KEY_S[0] == kEscape) {
    return false;
  } else if (key == -1) {
    SYSOP_KEYS(s);
  }
  return true;
}

}  // namespace

void SYSOP_CHAT(Session& s) {
  if (s.LOCALMODE == 1 || s.CHATACTIVE == 1 || s.SCREENON == 0 || s.INMODE == input_mode::kNone)
    return;
  s.CHATACTIVE = 1;
  s.BELL = 1;
  const int interrupted_mode = s.INMODE;
  s.INMODE = input_mode::kNone;
  put_line(s, colour::kWhite, "");
  CLOCK_TEXT(s);
  s.CHATSTART = s.SECSNOW;
  put_line(s, colour::kYellow, "SysOp CHAT active at " + s.TIMENOW_S.substr(0, 5));
  put_line(s, colour::kYellow, "");
  put_piece(s, colour::kYellow, ">");
  // What the caller had typed at the door's prompt is not on this line:
  // backspace must not reach back into it.
  s.ANSWER_S.clear();
  prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
  prim::place_cursor(s.pc.screen, s.CURROW, s.CURCOL, 1, s.CURSTART, s.CURSTOP);

  for (;;) {
    TIME_CHECK(s);
    if (!take_key(s)) break;
    if (!CHAR_IN(s)) wait_for_caller(s, true);  // TIME_CHECK acts by minutes
  }

  put_line(s, colour::kWhite, "");
  CLOCK_TEXT(s);
  put_line(s, colour::kYellow, "SysOp CHAT ended at " + s.TIMENOW_S.substr(0, 5));
  put_line(s, colour::kYellow, "");
  program_resumed_lines(s);
  s.ANSWER_S.clear();  // what the caller had typed before the chat is dropped
  s.CHATACTIVE = 0;
  s.LASTCLOCK_S.clear();
  s.KEY_S.clear();
  s.INMODE = interrupted_mode;
  prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
  prim::place_cursor(s.pc.screen, s.CURROW, s.CURCOL, s.CURSORON, s.CURSTART, s.CURSTOP);
  s.CHATSECS += s.CHATRUN;
  s.CHATRUN = 0;
}

}  // namespace morvane::toolkit
