// Time limits and inactivity.
//
// TIME_UPDATE compares the time of day as HH:MM with the last one shown, so
// its many calls in a minute cost one clock reading each; the arithmetic,
// the status fields and the checks happen once per minute change. A minute
// that passes while the door writes raises MINUTETICK, which the next
// TIME_CHECK (at the next input wait) looks at. While TIMEHOLD is 1 (a text
// file scrolling) nothing is updated or checked; the first update after it
// catches up.
#include "morvane/toolkit/time_limits.h"

#include <cmath>

#include "morvane/prim/screen.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/layout.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/prompt.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/status.h"

namespace morvane::toolkit {

namespace {

constexpr double kDay = 86400;
constexpr double kIdleCutOff = 300;  // seconds without a key; 300 itself still passes
constexpr double kSysopStep = 300;

double seconds_left(const Session& s) {
  return s.TIMELEFT - s.ELAPSED + s.CHATRUN + s.CHATSECS;
}

// The bound measure of the sysop's time steps.
double left_by_the_bound(const Session& s) {
  return s.TIMELEFT - s.ELAPSED + s.CHATSECS;
}

void status_time_field(Session& s, int column, const Bytes& text) {
  prim::place_cursor(s.pc.screen, layout::kStatusRow, column, 0, s.CURSTART, s.CURSTOP);
  s.FIELD_S = text.substr(0, 5);
  STATUS_FIELD(s);
}

void idle_bell(Session& s) {
  s.BELL = 1;
  s.LASTFORE = -1;  // the caller's current colours go again with the bell
  s.OUTTEXT_S.clear();
  OUT_NOCR(s);
  ++s.IDLEWARN;
}

struct Warning {
  double below;  // seconds left
  int level;
  const char* text;
};

// First matching row only; a row acts when its level is above WARNLEVEL.
constexpr Warning kWarnings[] = {
    {61, 5, "Time Limit Exceeded."},
    {121, 4, "CAUTION: Auto Disconnect in (ONE) minute!"},
    {181, 3, "CAUTION: Auto Disconnect in (TWO) minutes!"},
    {360, 2, "CAUTION: Auto Disconnect in (FIVE) minutes!"},
};

void after_a_step(Session& s) {
  s.LASTCLOCK_S.clear();
  TIME_UPDATE(s);
}

}  // namespace

void TIME_UPDATE(Session& s) {
  CLOCK_TEXT(s);
  if (s.TIMENOW_S == s.LASTCLOCK_S || s.TIMEHOLD == 1) return;
  s.LASTCLOCK_S = s.TIMENOW_S;
  const int fore = s.FORECOLOR;
  const int back = s.BACKCOLOR;
  s.MINUTETICK = 1;
  prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
  s.ELAPSED = seconds_between(s.STARTSECS, s.SECSNOW);
  if (s.CHATACTIVE == 1) s.CHATRUN = seconds_between(s.CHATSTART, s.SECSNOW);
  s.SECSLEFT = seconds_left(s);
  s.HOURS = static_cast<int>(std::floor(s.SECSLEFT / 3600));
  s.MINUTES = static_cast<int>(std::floor((s.SECSLEFT - s.HOURS * 3600.0) / 60));
  if (s.HOURS > 24) {
    s.HOURS = 24;
    s.MINUTES = 0;
  }
  TIME_FORMAT(s);
  s.REMAIN_S = s.TIMENOW_S;  // TIMENOW_S holds the time left now, not the time of day
  if (s.SCREENON == 1) {
    status_time_field(s, 62, s.REMAIN_S);
    status_time_field(s, 74, s.LASTCLOCK_S);
  }
  // The console goes back to the caller-window colours: their sequence is
  // written as an empty field in place of the status colour.
  s.FORECOLOR = fore;
  s.BACKCOLOR = back;
  s.LASTFORE = -1;
  s.LOCALTEXT_S.clear();
  COLOR_SEQ(s);
  Bytes status_colours = s.REVERSE_S;
  s.REVERSE_S = s.LOCALSEQ_S;
  s.FIELD_S.clear();
  STATUS_FIELD(s);
  s.REVERSE_S = status_colours;
}

void TIME_CHECK(Session& s) {
  TIME_UPDATE(s);
  if (s.MINUTETICK != 1) return;
  s.MINUTETICK = 0;
  const double idle = seconds_between(s.LASTKEYSECS, s.SECSNOW);

  // Each bell once, one in each band; a band skipped by a late check is not
  // made up.
  const bool bell_due = (idle >= 120 && idle < 180 && s.IDLEWARN == 0) ||
                        (idle >= 180 && idle < 240 && s.IDLEWARN == 1) ||
                        (idle >= 240 && s.IDLEWARN == 2);
  if (bell_due) idle_bell(s);

  if (idle > kIdleCutOff) {
    OUT_PUT(s);
    OUT_PUT(s);
    s.FORECOLOR = colour::kRed;
    s.BELL = 1;
    s.OUTTEXT_S = "Keyboard Time Expired!";
    OUT_PUT(s);
    OUT_PUT(s);
    s.ABORTED = 1;
    s.state().cut_off_by = SessionState::CutOff::inactivity;
    DOOR_CLOSE(s);
  }

  s.SECSLEFT = seconds_left(s);
  for (const Warning& warning : kWarnings) {
    if (s.SECSLEFT >= warning.below) continue;
    if (warning.level > s.WARNLEVEL) {
      s.WARNPENDING = 1;
      s.WARNTEXT_S = warning.text;
      s.WARNLEVEL = warning.level;
      if (warning.level == 5) s.ABORTED = 1;
    }
    break;
  }

  // The five- and two-minute warnings wait until the caller's input line is
  // empty; the one-minute warning and the end break in at once.
  if (s.WARNPENDING == 1 && s.WARNLEVEL == 4) WARN_SHOW(s);
  if (s.WARNPENDING == 1 && s.WARNLEVEL == 5) {
    WARN_SHOW(s);
    s.state().cut_off_by = SessionState::CutOff::time_limit;
    DOOR_CLOSE(s);
  }
}

void sysop_time_up(Session& s) {
  s.TIMELEFT += kSysopStep;
  if (left_by_the_bound(s) > kDay) s.TIMELEFT = s.ELAPSED - s.CHATSECS + kDay;
  s.WARNLEVEL = 1;
  after_a_step(s);
}

void sysop_time_down(Session& s) {
  s.TIMELEFT -= kSysopStep;
  const double left = left_by_the_bound(s);
  if (left < kSysopStep) s.TIMELEFT += kSysopStep - left;
  after_a_step(s);
}

}  // namespace morvane::toolkit
