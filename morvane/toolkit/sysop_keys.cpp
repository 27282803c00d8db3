// The sysop's keys and the pause that keeps serving them.
//
// Every key of the table ends in the common exit (colours sent afresh with
// the next line, the cursor back where the caller's text was, KEY_S empty),
// except the toggles F4 and F7, which leave the cursor to STATUS_PAGE, and
// F8, which does not return. A key the table does not know goes the same way
// but keeps its scan code in KEY_S, for the caller of SYSOP_KEYS to queue.
#include "morvane/toolkit/sysop_keys.h"

#include <string>

#include "morvane/prim/screen.h"
#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/chat.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/layout.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/status.h"
#include "morvane/toolkit/time_limits.h"
#include "morvane/toolkit/wait.h"

namespace morvane::toolkit {

namespace {

namespace scan = platform::scan;

constexpr double kShellMemory = 30000;  // bytes a shell needs

const Bytes kOn = "-1";
const Bytes kOff = " 0";

void common_exit(Session& s) {
  s.LASTFORE = -1;
  COLOR_SEQ(s);
  put_cursor_back(s);
  s.KEY_S.clear();
}

void show_page(Session& s, int page) {
  if (s.STATUSPAGE == page) return;
  s.STATUSPAGE = page;
  STATUS_PAGE(s);
}

void blank_whole_screen(Session& s) {
  prim::SCROLL_UP(s.pc.screen, 1, 1, layout::kRows, layout::kColumns, prim::MAKE_ATTR(7, 0), 0);
}

void local_line(Session& s, const Bytes& text) {
  s.LOCALTEXT_S = text;
  LOCAL_PUT(s);
}

// A message centred on row 25 (the message page), until row 25 is next
// drawn.
void row25_message(Session& s, Bytes message) {
  if (s.SCREENON == 1) {
    prim::place_cursor(s.pc.screen, layout::kPageRow, 1, 0, s.CURSTART, s.CURSTOP);
    s.FIELD_S = Bytes(layout::kStatusWidth, ' ');
    STATUS_FIELD(s);
    CENTER_LINE(s, message);
    prim::place_cursor(s.pc.screen, layout::kPageRow, 1, 0, s.CURSTART, s.CURSTOP);
    s.FIELD_S = message;
    STATUS_FIELD(s);
  }
  s.STATUSPAGE = status_page::kMessage;
}

// F4 and F7: a switch of the drop file and its mark on the status row.
// Returns false when the field holds neither "-1" nor " 0" (nothing done).
bool toggle(Session& s, Bytes& field, Bytes& tag, const char* mark) {
  s.STATUSPAGE = s.STATUSPAGE == status_page::kStandard || s.STATUSPAGE == status_page::kFlagGroup
                     ? status_page::kFlagGroup
                     : status_page::kStandard;
  if (field == kOff) {
    field = kOn;
    tag = mark;
  } else if (field == kOn) {
    field = kOff;
    tag = "   ";
  } else {
    return false;
  }
  STATUS_PAGE(s);
  s.STATUSPAGE = status_page::kStandard;
  s.KEY_S.clear();
  return true;
}

Bytes command_processor(Session& s) {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    std::optional<std::string> program = s.pc.process.setting(name);
    if (program && !program->empty()) return *program;
  }
  return "/bin/sh";
}

// The sysop's shell is off unless the sysop's setting turns it on: the
// local keyboard may be the caller's (a board that runs the door on the
// caller's terminal), and the shell runs as the door's account.
bool shell_turned_on(Session& s) {
  return s.pc.process.setting("MORVANE_SYSOP_SHELL").value_or("") == "1";
}

void sysop_shell(Session& s) {
  if (s.STATUSBUSY == 1) return common_exit(s);
  if (!shell_turned_on(s)) {
    row25_message(s, "Shell NOT Enabled: set MORVANE_SYSOP_SHELL=1");
    return common_exit(s);
  }
  // A watcher of the watch group may watch and type but has no shell, which
  // would run as the door's account: told why, on row 25.
  if (!s.pc.shell.may_run()) {
    row25_message(s, "No shell for this watcher: only the door's own user or root may have one");
    return common_exit(s);
  }
  s.FREEMEM = s.pc.process.free_memory();
  if (s.FREEMEM < kShellMemory) {
    s.STATUSPAGE = status_page::kShellRefused;
    STATUS_PAGE(s);
    s.KEY_S.clear();
    return;
  }
  s.WINBOTTOM = layout::kRows;
  blank_whole_screen(s);
  prim::place_cursor(s.pc.screen, 1, 1, s.CURSORON, s.CURSTART, s.CURSTOP);
  prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
  s.COLORSEQ_S.clear();
  s.OUTTEXT_S.clear();
  OUT_PUT(s);
  put_piece(s, colour::kWhite, s.SYSOPFIRST_S);
  put_piece(s, colour::kYellow, " has exited to DOS . . ");
  put_line(s, colour::kCyan, "Please wait . .");
  local_line(s, "");
  local_line(s, "Enter EXIT to return to the " + s.PROGNAME_S + " DOOR");
  local_line(s, "");
  console_write(s, "\r\n\r\n\r\n");
  WINDOW_SCROLL(s);

  const Bytes program = command_processor(s);
  run_step(s, label::kSysopKeys, [&] { s.pc.shell.run(program); });

  SCREEN_RESTORE(s);
  put_piece(s, colour::kWhite, s.SYSOPFIRST_S);
  put_line(s, colour::kYellow, " has returned from DOS");
  OUT_PUT(s);
  program_resumed_lines(s);
  common_exit(s);
}

[[noreturn]] void back_to_the_board(Session& s) {
  s.STATUSBUSY = 1;  // for good: no more status drawing, F5 and F8 refused
  s.ABORTED = 1;
  s.COLORSEQ_S.clear();
  s.OUTTEXT_S.clear();
  OUT_PUT(s);
  put_piece(s, colour::kCyan, s.SYSOPFIRST_S);
  put_piece(s, colour::kYellow, " has requested that you ");
  put_piece(s, colour::kRed, "return ");
  put_piece(s, colour::kYellow, "to ");
  put_line(s, colour::kWhite, s.BBSNAME_S + " . . .");
  DOOR_CLOSE(s);
}

void local_display(Session& s) {
  if (s.CHATACTIVE == 1) return common_exit(s);
  if (s.SCREENON == 0) {
    s.SCREENON = 1;
    s.DISPLAY_S = kOn;
    s.STATUSPAGE = status_page::kStandard;
    SCREEN_RESTORE(s);
    s.BACKCOLOR = colour::kBlack;
    s.FORECOLOR = colour::kWhite;
    local_line(s, "(Screen Display On)");
    local_line(s, "");
    s.LASTFORE = -1;
    s.OUTTEXT_S.clear();
    OUT_NOCR(s);  // the current colour goes to the caller again
    prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
    if (s.INMODE > input_mode::kNone) s.CURSORON = 1;
  } else {
    s.SCREENON = 0;
    s.DISPLAY_S = kOff;
    s.WINBOTTOM = layout::kRows;
    blank_whole_screen(s);
    s.CURSORON = 0;
    prim::place_cursor(s.pc.screen, 1, 1, 0, s.CURSTART, s.CURSTOP);
    prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
  }
  common_exit(s);
}

void redraw_row24_and_page(Session& s) {
  prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
  STATUS_ROW24(s);
  STATUS_PAGE(s);
}

void key_help(Session& s) {
  if (s.ROW24SHOWN != 1) {
    s.STATUSPAGE = status_page::kKeyHelp;
    redraw_row24_and_page(s);
  } else {
    show_page(s, status_page::kKeyHelp);
  }
}

// PgUp and PgDn: pages that write over row 24 as well.
void two_row_page(Session& s, int page) {
  if (s.STATUSPAGE == page) return;
  s.STATUSPAGE = page;
  s.ROW24SHOWN = 0;
  STATUS_PAGE(s);
}

void standard_page(Session& s) {
  const int page = s.STATUSPAGE;
  s.STATUSPAGE = status_page::kStandard;
  if (page == status_page::kMessage || page == status_page::kStandard ||
      page == status_page::kSysopFlag || page == status_page::kFlagGroup)
    return;
  if (s.ROW24SHOWN == 1)
    STATUS_PAGE(s);
  else
    redraw_row24_and_page(s);
}

}  // namespace

void program_resumed_lines(Session& s) {
  put_piece(s, colour::kWhite, "The ");
  put_piece(s, colour::kCyan, s.PROGNAME_S);
  put_piece(s, colour::kGreen, " DOOR ");
  put_line(s, colour::kWhite, "program has been resumed . . .");
  OUT_PUT(s);
}

void SYSOP_KEYS(Session& s) {
  auto& screen = s.pc.screen;
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
  prim::place_cursor(screen, s.CURROW, s.CURCOL, 0);
  const int code = s.KEY_S.empty() ? 0 : static_cast<unsigned char>(s.KEY_S[0]);
  switch (code) {
    case scan::kAltX:
    case scan::kAltN:
      s.KEYLETTER_S = code == scan::kAltX ? "X" : "N";
      SYSOP_NEXT(s);
      break;
    case scan::kF1: show_page(s, status_page::kCredit); break;
    case scan::kF2: show_page(s, status_page::kAlias); break;
    case scan::kF3: row25_message(s, "Function Key NOT Operational"); break;
    case scan::kF4:
      if (toggle(s, s.PAGEBELL_S, s.BELLTAG_S, "(B)")) return;
      break;
    case scan::kF5: return sysop_shell(s);
    case scan::kF6: show_page(s, status_page::kMemory); break;
    case scan::kF7:
      if (toggle(s, s.ALARM_S, s.ALARMTAG_S, "(A)")) return;
      break;
    case scan::kF8:
      // Refused after an earlier F8, and while the closing sequence runs:
      // the caller is on the way back already.
      if (s.STATUSBUSY == 0 && s.state().door_close_entries == 0) back_to_the_board(s);
      break;
    case scan::kF9: return local_display(s);
    case scan::kF10: SYSOP_CHAT(s); break;
    case scan::kHome: key_help(s); break;
    case scan::kUp: sysop_time_up(s); break;
    case scan::kPgUp: two_row_page(s, status_page::kAreas); break;
    case scan::kEnd: standard_page(s); break;
    case scan::kDown: sysop_time_down(s); break;
    case scan::kPgDn: two_row_page(s, status_page::kCallerRecord); break;
    default:
      // Not a key of the sysop's: it stays in KEY_S for the type-ahead.
      s.LASTFORE = -1;
      COLOR_SEQ(s);
      put_cursor_back(s);
      return;
  }
  common_exit(s);
}

void SYSOP_NEXT(Session& s) {
  const bool alt_n = s.KEYLETTER_S == "N";
  if (s.SYSOPFLAG_S == " ")
    s.SYSOPFLAG_S = alt_n ? "N" : "X";
  else if (s.SYSOPFLAG_S == "N")
    s.SYSOPFLAG_S = alt_n ? " " : "X";
  else if (s.SYSOPFLAG_S == "X")
    s.SYSOPFLAG_S = alt_n ? "N" : " ";
  const int page = s.STATUSPAGE;
  s.STATUSPAGE = status_page::kSysopFlag;
  STATUS_PAGE(s);
  s.STATUSPAGE = page;
}

void SCREEN_RESTORE(Session& s) {
  if (s.SCREENON != 1) return;
  s.WINBOTTOM = layout::kRows;
  blank_whole_screen(s);
  prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
  put_cursor_back(s);
  STATUS_DRAW(s);
}

void PAUSE_TENTHS(Session& s) {
  CLOCK_READ(s);
  const double start = s.SECSNOW;
  for (;;) {
    const int key = poll_sysop_keyboard(s);
    if (key == 1) s.KEY_S.clear();  // an ordinary key is taken and dropped
    CLOCK_READ(s);
    if (seconds_between(start, s.SECSNOW) >= s.PAUSE / 10.0) return;
    if (key == 0) wait_step(s);
  }
}

}  // namespace morvane::toolkit
