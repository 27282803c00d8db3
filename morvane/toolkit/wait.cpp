// The one wait step and the shared look at the sysop's keyboard.
#include "morvane/toolkit/wait.h"

#include "morvane/prim/keys.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/field_image.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/music.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/sysop_keys.h"
#include "morvane/toolkit/time_limits.h"

namespace morvane::toolkit {

namespace {

// The one-shot state of the line being written when a write stalls. A sysop
// key served meanwhile writes lines of its own from the default state; the
// line being written then carries on as it was.
struct LineState {
  Bytes OUTTEXT_S, LOCALTEXT_S, MUSIC_S, COLORSEQ_S, LOCALSEQ_S, KEY_S;
  int FORECOLOR, BACKCOLOR, BOLD, BLINK, BELL, TABCOL, CENTER, VIAPUT;

  explicit LineState(Session& s)
      : OUTTEXT_S(std::move(s.OUTTEXT_S)),
        LOCALTEXT_S(std::move(s.LOCALTEXT_S)),
        MUSIC_S(std::move(s.MUSIC_S)),
        COLORSEQ_S(std::move(s.COLORSEQ_S)),
        LOCALSEQ_S(std::move(s.LOCALSEQ_S)),
        KEY_S(std::move(s.KEY_S)),
        FORECOLOR(s.FORECOLOR),
        BACKCOLOR(s.BACKCOLOR),
        BOLD(s.BOLD),
        BLINK(s.BLINK),
        BELL(s.BELL),
        TABCOL(s.TABCOL),
        CENTER(s.CENTER),
        VIAPUT(s.VIAPUT) {
    s.OUTTEXT_S.clear(), s.LOCALTEXT_S.clear(), s.MUSIC_S.clear();
    s.COLORSEQ_S.clear(), s.LOCALSEQ_S.clear(), s.KEY_S.clear();
    s.FORECOLOR = colour::kYellow, s.BACKCOLOR = colour::kBlack, s.BOLD = 1, s.BLINK = 0,
    s.BELL = 0;
    s.TABCOL = 1, s.CENTER = 0, s.VIAPUT = 0;
  }
  void put_back(Session& s) {
    s.OUTTEXT_S = std::move(OUTTEXT_S), s.LOCALTEXT_S = std::move(LOCALTEXT_S);
    s.MUSIC_S = std::move(MUSIC_S), s.COLORSEQ_S = std::move(COLORSEQ_S);
    s.LOCALSEQ_S = std::move(LOCALSEQ_S), s.KEY_S = std::move(KEY_S);
    s.FORECOLOR = FORECOLOR, s.BACKCOLOR = BACKCOLOR, s.BOLD = BOLD, s.BLINK = BLINK;
    s.BELL = BELL, s.TABCOL = TABCOL, s.CENTER = CENTER, s.VIAPUT = VIAPUT;
  }
};

// Who is on, in which door, with how much time left, for the list of
// running nodes: told when it changes (the wait comes with every key).
void tell_the_watchers(Session& s) {
  auto& told = s.state().watch_told;
  if (told[0] == s.FULLNAME_S && told[1] == s.PROGNAME_S && told[2] == s.PROGVER_S &&
      told[3] == s.REMAIN_S)
    return;
  told = {s.FULLNAME_S, s.PROGNAME_S, s.PROGVER_S, s.REMAIN_S};
  s.pc.watch.describe({s.FULLNAME_S, trim_blanks(s.PROGNAME_S + " " + s.PROGVER_S), s.REMAIN_S});
}

bool extended_key_next(Session& s) {
  return s.pc.keyboard.key_waiting() && s.pc.keyboard.peek_byte() == 0;
}

}  // namespace

void wait_step(Session& s, const platform::WaitRequest& request) {
  again_if_ended(s);  // a door that swallowed the end waits for nothing more
  // Before the status rows exist (a refusal's pause at start-up) there are
  // no time fields to bring up to date: they would land under its message.
  if (s.state().status_rows_drawn) TIME_UPDATE(s);
  tell_the_watchers(s);
  platform::WaitRequest wait = request;
  // A minute change that TIME_CHECK has still to act on (it came during the
  // loop's turn) is for the loop's next turn now, not after the next minute.
  if (wait.clock_minutes && s.MINUTETICK == 1) wait.deadline_ms = s.pc.clock.monotonic_ms();
  // Without a tune sounding there is no note to play (and no clock to read).
  const std::int64_t next_note =
      s.state().tone_sounding ? play_due_tones(s) : platform::kNoDeadline;
  if (next_note != platform::kNoDeadline &&
      (wait.deadline_ms == platform::kNoDeadline || next_note < wait.deadline_ms))
    wait.deadline_ms = next_note;
  s.pc.wait.wait(wait);
  if (s.state().tone_sounding) play_due_tones(s);
}

void wait_for_caller(Session& s, bool clock_minutes, std::int64_t deadline_ms) {
  wait_step(s, {.caller_input = true, .deadline_ms = deadline_ms, .clock_minutes = clock_minutes});
  if (s.LOCALMODE == 0) CARRIER_CHECK(s);
}

int poll_sysop_keyboard(Session& s) {
  s.KEY_S.assign(1, ' ');  // one blank
  int key = prim::KEY_POLL(s.pc.keyboard, s.KEY_S);
  if (key == 0) {
    s.KEY_S.clear();
  } else if (key == -1) {
    SYSOP_KEYS(s);
    s.KEYBUF_S += s.KEY_S;
  }
  return key;
}

void serve_sysop_while_line_stalls(Session& s) {
  s.pc.line.set_stall_wait([&s](int ms) {
    LineState held(s);
    while (extended_key_next(s)) poll_sysop_keyboard(s);
    platform::WaitRequest request;
    request.local_keys = !s.pc.keyboard.key_waiting();  // an ordinary key waits for its reader
    request.line_writable = true;
    request.deadline_ms = s.pc.clock.monotonic_ms() + ms;
    wait_step(s, request);
    held.put_back(s);
    s.LASTFORE = -1;  // keys and the clock may have sent or built colours of their own
  });
}

}  // namespace morvane::toolkit
