// IN_PUT and the four routines that set its mode.
#include "morvane/toolkit/input.h"

#include "morvane/prim/keys.h"
#include "morvane/prim/screen.h"
#include "morvane/toolkit/char_in.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/prompt.h"
#include "morvane/toolkit/sysop_keys.h"
#include "morvane/toolkit/time_limits.h"
#include "morvane/toolkit/wait.h"

namespace morvane::toolkit {

namespace {

bool asks(const Session& s) {
  return s.INMODE >= input_mode::kLine && s.INMODE <= input_mode::kOneKey;
}

// One turn: the time limits, a key, the character. Returns whether the turn
// found anything to do. The keyboard comes first on every turn, also while
// bytes the line took in together wait, so a key the sysop pressed before
// them keeps its place; a look costs a system call only when the keyboard
// may have something (keyboard_linux.h), so a flood costs none a byte.
bool turn(Session& s) {
  TIME_CHECK(s);
  if (!s.KEYBUF_S.empty()) {
    s.KEY_S = s.KEYBUF_S.substr(0, 1);
    s.KEYBUF_S.erase(0, 1);
  } else {
    keys_before_the_line(s);
    s.KEY_S.assign(1, ' ');
    const int key = prim::KEY_POLL(s.pc.keyboard, s.KEY_S);
    if (key == 0) s.KEY_S.clear();
    if (key == -1) SYSOP_KEYS(s);
    if (key != 0 && s.KEY_S.empty()) return true;  // a sysop key, used up
  }
  return CHAR_IN(s);
}

// After a turn that took a character: whether the next turn would only find
// nothing more to take (no type-ahead, no byte the line holds, and the line's
// last read took everything the device had), so the request may go straight
// to its wait, whose poll wakes at once for a byte that came since. A byte
// typed at a time then costs one read of the line, not a second that finds
// nothing.
// (A warning that waits for an empty answer is shown by the next turn.)
bool nothing_more_to_take(Session& s) {
  if (s.ANSWER_S.empty() && s.WARNPENDING == 1) return false;
  return s.KEYBUF_S.empty() && s.LOCALMODE == 0 && s.pc.line.is_open() && !caller_bytes_held(s) &&
         s.pc.line.drained();
}

bool finished(const Session& s) {
  if (s.KEY_S == "\r") return true;
  return (s.INMODE == input_mode::kAnyKey || s.INMODE == input_mode::kOneKey) &&
         !s.ANSWER_S.empty();
}

}  // namespace

void apply_answer_case(Session& s) {
  for (char& c : s.ANSWER_S) {
    if (s.INCASE == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (s.INCASE == -1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}

void IN_PUT(Session& s) {
  if (s.INMODE == input_mode::kNone) s.INMODE = input_mode::kLine;
  if (asks(s)) s.ANSWER_S.clear();
  s.KEY_S.clear();
  CLOCK_READ(s);
  s.LASTKEYSECS = s.SECSNOW;  // starting a request counts as activity
  s.IDLEWARN = 0;
  if (asks(s)) {
    OUT_NOCR(s);  // the prompt, in the colour the door set
    if (s.SCREENON == 1) s.CURSORON = 1;
  }
  auto& screen = s.pc.screen;
  put_cursor_back(s);
  s.FORECOLOR = colour::kCyan;
  s.BACKCOLOR = colour::kBlack;
  s.BOLD = 1;
  s.BLINK = 0;
  COLOR_SEQ(s);

  // Each turn, with its wait, is a step of IN_PUT's own: a failure no routine
  // of the turn takes as its own is IN_PUT's (a port failure in the wait is
  // repeated by the trap, with the next turn).
  if (s.INMODE == input_mode::kPollEcho || s.INMODE == input_mode::kPoll) {
    run_step(s, label::kInPut, [&] { turn(s); });
  } else {
    bool done = false;
    while (!done) {
      run_step(s, label::kInPut, [&] {
        const bool found = turn(s);
        done = finished(s);
        if (!done && (!found || nothing_more_to_take(s))) {
          send_held_echo(s);
          wait_for_caller(s, true);  // TIME_CHECK acts by minutes
        }
      });
    }
  }
  send_held_echo(s);  // bytes after the answer's end wait for the next request

  s.CURSORON = 0;
  prim::place_cursor(screen, s.CURROW, s.CURCOL, 0, s.CURSTART, s.CURSTOP);
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
  if (asks(s)) {
    apply_answer_case(s);
    if (s.INMODE == input_mode::kLine) {
      s.OUTTEXT_S.clear();
      OUT_PUT(s);
    }
    s.INCASE = 1;
  }
  WARN_SHOW(s);
  s.INMODE = input_mode::kNone;
}

void IN_ANYKEY(Session& s) {
  s.INMODE = input_mode::kAnyKey;
  IN_PUT(s);
}

void IN_ONEKEY(Session& s) {
  s.INMODE = input_mode::kOneKey;
  IN_PUT(s);
}

void IN_POLLECHO(Session& s) {
  s.INMODE = input_mode::kPollEcho;
  IN_PUT(s);
  s.ONEKEY_S = s.KEY_S;
}

void IN_POLL(Session& s) {
  s.INMODE = input_mode::kPoll;
  IN_PUT(s);
  s.ONEKEY_S = s.KEY_S;
}

}  // namespace morvane::toolkit
