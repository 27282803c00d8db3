// The status rows: fields at fixed columns of rows 24 and 25.
//
// Each field is placed with the cursor hidden at its row and column and
// written by STATUS_FIELD in the status colour (black on white) through the
// console driver; STATUS_FIELD then puts the cursor back where the caller's
// text was (CURROW, CURCOL). Status fields are written past the console
// channel's column: they stand at places of their own, outside the caller's
// text, so a tab of the next line is not thrown off by them. A field is cut
// where it would pass column 79, so a long number can never run into the
// last cell of row 25 and scroll the screen.
#include "morvane/toolkit/status.h"

#include <cmath>
#include <string>

#include "morvane/prim/screen.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/field_image.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/layout.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/time_limits.h"

namespace morvane::toolkit {

namespace {

using layout::kPageRow;
using layout::kStatusRow;
using layout::kStatusWidth;

// A number's decimal text without the blank of its sign position.
Bytes bare(double number) {
  return std::to_string(std::llround(number));
}

Bytes first(const Bytes& text, std::size_t count) {
  return text.substr(0, count);
}

void place_hidden(Session& s, int row, int column) {
  prim::place_cursor(s.pc.screen, row, column, 0, s.CURSTART, s.CURSTOP);
}

void field(Session& s, int row, int column, const Bytes& text) {
  place_hidden(s, row, column);
  s.FIELD_S = text;
  STATUS_FIELD(s);
}

// A field in colours of its own: REVERSE_S stands for them for one field.
void coloured_field(Session& s, int row, int column, const Bytes& colours, const Bytes& text) {
  Bytes status_colours = s.REVERSE_S;
  s.REVERSE_S = colours;
  field(s, row, column, text);
  s.REVERSE_S = status_colours;
}

void sysop_flag_field(Session& s) {
  if (s.SYSOPFLAG_S != " " && !s.SYSOPFLAG_S.empty())
    coloured_field(s, kStatusRow, 73, s.REVBLINK_S, s.SYSOPFLAG_S);
  else
    field(s, kStatusRow, 73, s.SYSOPFLAG_S);
}

void help_field(Session& s) {
  field(s, kPageRow, 68, "(Home)=Help");
}

// The standard page, and what the message page and unknown numbers show.
void standard_page(Session& s) {
  Bytes statistics = trim_blanks("(" + s.LASTON_S + ")" + "   # On=" + bare(s.TIMESON) + "  Sec(" +
                                 s.CONF_S + ")=" + bare(s.SECLEVEL) + "  Up=" + bare(s.UPLOADS) +
                                 "  Dn=" + bare(s.DOWNLOADS));
  field(s, kPageRow, 3, statistics);
  s.FLAGCOL = static_cast<int>(statistics.size()) + 4;
  field(s, kPageRow, s.FLAGCOL, s.BELLTAG_S + s.ALARMTAG_S + s.GRTAG_S);
  help_field(s);
}

void draw_page(Session& s) {
  switch (s.STATUSPAGE) {
    case status_page::kKeyHelp:
      field(s, kPageRow, 2,
            "(F4)=Page (F5)=Shell (F7)=Alarm (F8)=PCB (F9)=Disp. (F10)=Chat (Esc)=Chat OFF");
      break;
    case status_page::kAreas:
      field(s, kStatusRow, 3, "            (M123456789012345678901234567890123456789)     ");
      field(s, kPageRow, 3, "MBase Areas: " + s.CONFMAP_S);
      help_field(s);
      break;
    case status_page::kCallerRecord:
      field(s, kStatusRow, 3, Bytes(59, ' '));
      field(s, kStatusRow, 3, s.DATAPHONE_S);
      field(s, kStatusRow, 16, "/" + s.VOICEPHONE_S);
      field(s, kStatusRow, 30, " E/D: " + s.EXPDATE_S);
      field(s, kStatusRow, 44, " P/W: " + Bytes(12, '*'));  // never the password itself
      field(s, kPageRow, 3, "C1: " + s.COMMENT1_S);
      field(s, kPageRow, 37, "  C2: " + s.COMMENT2_S + Bytes(6, ' '));
      break;
    case status_page::kCredit:
      field(s, kPageRow, 2, s.TOOLNAME_S + " " + s.TOOLVER_S);
      field(s, kPageRow, 17, s.TOOLDATE_S);
      field(s, kPageRow, 38, s.CREDIT_S);
      help_field(s);
      break;
    case status_page::kShellRefused:
      field(s, kPageRow, 5,
            "Insufficient memory (" + bare(s.FREEMEM) + " bytes) available for DOS exit !");
      help_field(s);
      break;
    case status_page::kSysopFlag: sysop_flag_field(s); break;
    case status_page::kFlagGroup: field(s, kPageRow, s.FLAGCOL, s.BELLTAG_S + s.ALARMTAG_S); break;
    case status_page::kMemory:
      field(s, kPageRow, 5,
            "Memory Left: " + decimal_text(std::llround(s.pc.process.free_memory())) + " bytes");
      field(s, kPageRow, 45,
            "String Space Left: " + decimal_text(std::llround(s.pc.process.free_string_space())) +
                " bytes");
      break;
    case status_page::kAlias: {
      // The session keeps no alias for the caller.
      Bytes line = "Caller is not using an alias";
      CENTER_LINE(s, line);
      field(s, kPageRow, 1, line);
      break;
    }
    default: standard_page(s);
  }
}

}  // namespace

void STATUS_FIELD(Session& s) {
  auto& screen = s.pc.screen;
  const int room = kStatusWidth + 1 - screen.cursor_column();
  Bytes text = s.FIELD_S.substr(0, room > 0 ? static_cast<std::size_t>(room) : 0);
  s.pc.console.write(s.REVERSE_S + text);
  put_cursor_back(s);
  s.FIELD_S.clear();
  s.LASTFORE = -1;
  COLOR_SEQ(s);
}

void STATUS_ROW24(Session& s) {
  s.ROW24SHOWN = 1;
  if (s.SCREENON != 1) return;
  field(s, kStatusRow, 3, Bytes(59, ' '));
  field(s, kStatusRow, 3, "(" + s.CONNECT_S + ") " + s.FULLNAME_S);
  // The program's name and version, centred between the caller's name and
  // column 62, or cut to the room there is.
  Bytes program = trim_blanks(s.PROGNAME_S + " " + s.PROGVER_S);
  const int start = static_cast<int>(s.CONNECT_S.size() + s.FULLNAME_S.size()) + 7;
  const int room = 62 - start;
  if (static_cast<int>(program.size()) > room)
    field(s, kStatusRow, start, first(program, room > 0 ? static_cast<std::size_t>(room) : 0));
  else
    field(s, kStatusRow, start + (room - static_cast<int>(program.size())) / 2, program);
  field(s, kStatusRow, 68, first(s.LOGONTIME_S, 5));
  sysop_flag_field(s);
  field(s, kStatusRow, 62, first(s.REMAIN_S, 5));
  field(s, kStatusRow, 74, first(s.LASTCLOCK_S, 5));
}

void STATUS_PAGE(Session& s) {
  if (s.SCREENON == 0 || s.STATUSBUSY == 1) return;
  const int fore = s.FORECOLOR;
  const int back = s.BACKCOLOR;
  s.STATUSBUSY = 1;
  auto& screen = s.pc.screen;
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
  screen.set_cursor_visible(false);
  if (s.STATUSPAGE != status_page::kSysopFlag && s.STATUSPAGE != status_page::kFlagGroup)
    field(s, kPageRow, 1, Bytes(kStatusWidth, ' '));
  draw_page(s);
  s.FORECOLOR = fore;
  s.BACKCOLOR = back;
  s.LASTFORE = -1;
  s.STATUSBUSY = 0;
  put_cursor_back(s);
}

void STATUS_DRAW(Session& s) {
  const int fore = s.FORECOLOR;
  const int back = s.BACKCOLOR;
  if (s.SCREENON == 1) {
    // Where the caller's text is: every field puts the cursor back there.
    prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
    field(s, kStatusRow, 62, Bytes(18, ' '));  // columns 62 to 79
  }
  TIME_UPDATE(s);
  if (s.SCREENON == 1) {
    if (s.NETWORK == 1)
      coloured_field(s, kStatusRow, 1, s.ALERT_S, s.NODE_S);
    else
      field(s, kStatusRow, 1, s.NODE_S);
  }
  STATUS_ROW24(s);
  STATUS_PAGE(s);
  s.state().status_rows_drawn = true;
  s.WINBOTTOM = layout::kWindowBottom;
  s.FORECOLOR = fore;
  s.BACKCOLOR = back;
  s.LASTFORE = -1;
  s.ROWPOS = 1;
  LOCAL_NOCR(s);
}

}  // namespace morvane::toolkit
