// Colour and cursor-position sequences.
//
// A colour goes into a sequence as its first decimal digit only (12 is sent
// as 1, -30 as 3), so the eight colours 0-7 are single digits and anything
// else cannot break the sequence.
#include "morvane/toolkit/colours.h"

#include <cstdlib>
#include <string>

#include "morvane/prim/screen.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/layout.h"

namespace morvane::toolkit {

namespace {

char first_digit(int n) {
  return std::to_string(std::abs(n))[0];
}

}  // namespace

void COLOR_SEQ(Session& s) {
  // With nothing changed since the last build, both sequences stay as they are: one not yet sent
  // is kept, and one already cleared stays empty.
  if (s.FORECOLOR == s.LASTFORE && s.BACKCOLOR == s.LASTBACK && s.BOLD == s.LASTBOLD &&
      s.BLINK == s.LASTBLINK)
    return;
  // The leading 0 resets all attributes, so bold and blink end simply by being left out. FORECOLOR
  // 3, BACKCOLOR 4 and BOLD 1 give ESC[0;1;33;44m when DISPMODE is 0.
  Bytes work = s.ESC_S + "[0";
  if (s.DISPMODE == -1) {
    // Changes the session's own colours, so the caller's sequence is reduced to black and white
    // too.
    if (s.FORECOLOR != colour::kBlack) s.FORECOLOR = colour::kWhite;
    if (s.BACKCOLOR != colour::kBlack) s.BACKCOLOR = colour::kWhite;
  }
  // Text in its own background colour would be invisible. This comes after the reduction above,
  // which can make two different colours equal.
  if (s.BACKCOLOR == s.FORECOLOR) s.BACKCOLOR = colour::kBlack;
  if (s.BOLD == 1 && s.FORECOLOR != colour::kBlack) work += ";1";
  if (s.BLINK == 1) work += ";5";
  Bytes line_colours =
      work + ";3" + first_digit(s.FORECOLOR) + ";4" + first_digit(s.BACKCOLOR) + "m";
  s.COLORSEQ_S = s.GRAPHICS == 1 ? line_colours : Bytes();
  s.LOCALSEQ_S = s.DISPMODE == 0 ? line_colours : work + ";3" + first_digit(s.LOCALFORE) + ";40m";
  s.LASTFORE = s.FORECOLOR;
  s.LASTBACK = s.BACKCOLOR;
  s.LASTBOLD = s.BOLD;
  s.LASTBLINK = s.BLINK;
}

void CURSOR_SEQ(Session& s) {
  // Also stops a position already used, since it is negated below: 5 and 10 become -5 and -10.
  if (s.COLPOS < 1 || s.COLPOS > layout::kLastPositionColumn || s.ROWPOS < 1 ||
      s.ROWPOS > layout::kLastPositionRow)
    return;
  auto& screen = s.pc.screen;
  screen.set_cursor(s.ROWPOS, s.COLPOS);
  screen.set_cursor_visible(s.CURSORON != 0);
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
  Bytes position = s.ESC_S + "[" + std::to_string(s.ROWPOS) + ";" + std::to_string(s.COLPOS) + "H";
  s.ROWPOS = -s.ROWPOS;
  s.COLPOS = -s.COLPOS;
  s.TABCOL = 0;
  // Goes in front, so a colour change still waiting is kept and follows the move.
  s.COLORSEQ_S = position + s.COLORSEQ_S;
  s.LOCALSEQ_S = position + s.LOCALSEQ_S;
}

void put_cursor_back(Session& s) {
  prim::place_cursor(s.pc.screen, s.CURROW, s.CURCOL, s.CURSORON, s.CURSTART, s.CURSTOP);
  prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
}

}  // namespace morvane::toolkit
