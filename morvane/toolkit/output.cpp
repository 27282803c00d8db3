// Line output to the caller's line (#3) and the console (#4).
//
// One OUT_PUT is one line: colour and position sequences first, the carrier
// test, the port write (tab, sequence, text, CR LF with nothing between), the
// console line, one look at the sysop keyboard, the minute update, and the
// resets that make every line start from the default look. Console writes go
// through the console driver, which interprets the colour sequences itself.
#include "morvane/toolkit/output.h"

#include "morvane/prim/screen.h"
#include "morvane/prim/text.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/layout.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/time_limits.h"
#include "morvane/toolkit/wait.h"

namespace morvane::toolkit {

namespace {

constexpr char kBellCharacter = 7;

// The console half shared by LOCAL_PUT and LOCAL_NOCR.
void local_line(Session& s, bool line_end, int step_label) {
  if (s.VIAPUT == 0) {
    COLOR_SEQ(s);
    CURSOR_SEQ(s);
    if (s.CENTER == 1) CENTER_LINE(s, s.LOCALTEXT_S);
  }
  if (s.SCREENON == 1) {
    auto bell = s.LOCALSEQ_S.find(kBellCharacter);
    if (s.LOCALMODE == 1) {
      if (bell == Bytes::npos && s.BELL == 1) s.LOCALSEQ_S += kBellCharacter;
    } else if (bell != Bytes::npos) {
      s.LOCALSEQ_S[bell] = ' ';  // the console never beeps while a caller is online
    }
    run_step(s, step_label, [&] {
      Bytes out;
      if (s.TABCOL > 1) out += s.state().console_column.tab_to(s.TABCOL);
      out += s.LOCALSEQ_S;
      out += s.LOCALTEXT_S;
      if (line_end) out += "\r\n";
      console_write(s, out);
    });
    WINDOW_SCROLL(s);
  }
  s.BOLD = 1;
  s.BLINK = 0;
  s.TABCOL = 1;
  s.BELL = 0;
  s.FORECOLOR = colour::kYellow;
  s.BACKCOLOR = colour::kBlack;
  s.VIAPUT = 0;
  s.LOCALTEXT_S.clear();
  s.LOCALSEQ_S.clear();
  s.COLORSEQ_S.clear();
  if (line_end) s.RETRIES = 0;
}

// Steps shared by OUT_PUT and OUT_NOCR before the port write. Returns whether
// COLORSEQ_S already holds a bell.
bool prepare_line(Session& s) {
  COLOR_SEQ(s);
  CURSOR_SEQ(s);
  if (s.CENTER == 1) CENTER_LINE(s, s.OUTTEXT_S);
  return s.COLORSEQ_S.find(kBellCharacter) != Bytes::npos;
}

// The port write of OUT_PUT and OUT_NOCR, in this order with nothing
// between: the tab, the music (OUT_NOCR only), the colour sequence, the text
// and the line end (OUT_PUT only).
void port_line(Session& s, bool line_end, int step_label) {
  run_step(s, step_label, [&] {
    Bytes out;
    if (s.TABCOL > 1) out += s.state().port_column.tab_to(s.TABCOL);
    if (!line_end) out += s.MUSIC_S;
    out += s.COLORSEQ_S;
    out += s.OUTTEXT_S;
    if (line_end) out += s.CR_S + s.LF_S;
    port_write(s, out);
  });
}

}  // namespace

void OUT_PUT(Session& s) {
  bool has_bell = prepare_line(s);
  if (s.LOCALMODE == 0) {
    if (!has_bell && s.BELL == 1) s.COLORSEQ_S += kBellCharacter;
    CARRIER_CHECK(s);
    port_line(s, true, label::kOutPut);
  }
  s.LOCALTEXT_S = s.OUTTEXT_S;
  s.OUTTEXT_S.clear();
  s.VIAPUT = 1;
  LOCAL_PUT(s);

  poll_sysop_keyboard(s);  // an ordinary key stays in KEY_S and is not queued
  TIME_UPDATE(s);

  // A sysop key or the minute update may have built the caller's colours
  // after this line went out; dropped unsent, they must be built again for
  // the next line, or it would show in whatever colour the caller has now.
  if (!s.COLORSEQ_S.empty()) s.LASTFORE = -1;
  s.FORECOLOR = colour::kYellow;
  s.BACKCOLOR = colour::kBlack;
  s.COLORSEQ_S.clear();
  s.RETRIES = 0;
}

void OUT_NOCR(Session& s) {
  bool has_bell = prepare_line(s);
  if (s.LOCALMODE == 0) {
    CARRIER_CHECK(s);
    if (!has_bell && s.BELL == 1) s.COLORSEQ_S += kBellCharacter;
    port_line(s, false, label::kOutNoCr);
  }
  s.LOCALTEXT_S = s.OUTTEXT_S;
  s.OUTTEXT_S.clear();
  s.MUSIC_S.clear();
  s.VIAPUT = 1;
  LOCAL_NOCR(s);
  s.FORECOLOR = colour::kYellow;
  s.BACKCOLOR = colour::kBlack;
  s.COLORSEQ_S.clear();
}

void LOCAL_PUT(Session& s) {
  local_line(s, true, label::kLocalPut);
}

void LOCAL_NOCR(Session& s) {
  local_line(s, false, label::kLocalNoCr);
}

void CENTER_LINE(Session& s, Bytes& text) {
  constexpr size_t kField = layout::kCentringWidth;
  Bytes field = text.substr(0, kField);
  field.resize(kField, ' ');
  prim::CENTER_TEXT(field);
  field.erase(field.find_last_not_of(' ') + 1);  // npos + 1 == 0 empties an all-blank field
  text = field;
  s.TABCOL = 0;
  s.CENTER = 0;
}

void WINDOW_SCROLL(Session& s) {
  auto& screen = s.pc.screen;
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
  if (s.CURROW <= s.WINBOTTOM) return;
  prim::SCROLL_UP(screen, 1, 1, s.WINBOTTOM, layout::kColumns, prim::MAKE_ATTR(7, 0), 1);
  screen.set_cursor(s.WINBOTTOM, 1);
  if (s.SCREENON != 1) screen.set_cursor_visible(false);
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
}

void put_piece(Session& s, int colour, const Bytes& text) {
  s.FORECOLOR = colour;
  s.OUTTEXT_S = text;
  OUT_NOCR(s);
}

void put_line(Session& s, int colour, const Bytes& text) {
  s.FORECOLOR = colour;
  s.OUTTEXT_S = text;
  OUT_PUT(s);
}

}  // namespace morvane::toolkit
