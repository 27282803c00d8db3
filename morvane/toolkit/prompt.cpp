// PROMPT_PUT and WARN_SHOW.
#include "morvane/toolkit/prompt.h"

#include "morvane/prim/highlight.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"

namespace morvane::toolkit {

// The tab goes out ahead of the text, worked out separately for the caller's line and the console,
// which may stand at different columns.
void PROMPT_PUT(Session& s) {
  if (s.BOLD == 2) s.BOLD = 1;
  CURSOR_SEQ(s);
  if (s.CENTER == 1) CENTER_LINE(s, s.OUTTEXT_S);

  // The colours are kept in LASTFORE and LASTBACK while the tab alone goes out.
  s.LASTFORE = s.FORECOLOR;
  s.LASTBACK = s.BACKCOLOR;
  const Bytes text = s.OUTTEXT_S;
  if (s.TABCOL > 1) {
    if (s.LOCALMODE != 1) {
      CARRIER_CHECK(s);
      // From column 5 a tab to 10 is five blanks; from column 12 it is CR LF and nine blanks.
      run_step(s, label::kPromptPut,
               [&] { port_write(s, s.state().port_column.tab_to(s.TABCOL)); });
    }
    if (s.SCREENON == 1) {
      run_step(s, label::kPromptPut,
               [&] { console_write(s, s.state().console_column.tab_to(s.TABCOL)); });
      WINDOW_SCROLL(s);
    }
  }
  s.COLORSEQ_S.clear();
  s.LOCALSEQ_S.clear();
  s.TABCOL = 1;

  s.FORECOLOR = s.LASTFORE;
  s.BACKCOLOR = s.LASTBACK;
  s.LASTFORE = -1;
  // Replaced before HIGH_LIGHT runs, so highlighted bytes for the caller are built with LOCALFORE
  // too.
  if (s.DISPMODE != 0) s.FORECOLOR = s.LOCALFORE;
  if (!text.empty()) {
    Bytes highlighted;
    prim::HIGH_LIGHT(text, highlighted, s.FORECOLOR, s.BACKCOLOR, s.BLINK);
    const Bytes& to_caller = s.GRAPHICS == 1 ? highlighted : text;
    if (s.LOCALMODE != 1) {
      CARRIER_CHECK(s);
      run_step(s, label::kPromptPut, [&] { port_write(s, to_caller); });
    }
    if (s.SCREENON == 1) {
      // With DISPMODE 0 the console shows highlighting even when GRAPHICS is not 1; otherwise it
      // repeats the caller's bytes for LOCALMODE 0 and takes plain text for a local caller.
      const Bytes& to_console =
          s.DISPMODE == 0 ? highlighted : (s.LOCALMODE == 0 ? to_caller : text);
      run_step(s, label::kPromptPut, [&] { console_write(s, to_console); });
      WINDOW_SCROLL(s);
    }
  }
  s.OUTTEXT_S.clear();
  s.COLORSEQ_S.clear();
  s.LOCALSEQ_S.clear();
  s.TABCOL = 1;
  s.BLINK = 0;
}

void WARN_SHOW(Session& s) {
  if (s.WARNPENDING != 1) return;
  // Kept because red replaces FORECOLOR below and PROMPT_PUT may leave LOCALFORE in it.
  const int fore = s.FORECOLOR;
  const int back = s.BACKCOLOR;
  OUT_PUT(s);  // ends the open line, normally the prompt's
  s.FORECOLOR = colour::kRed;
  s.BELL = 1;
  // Set only after the first OUT_PUT, which would otherwise write the warning onto the open line.
  s.OUTTEXT_S = s.WARNTEXT_S;
  s.BLINK = 1;
  PROMPT_PUT(s);
  OUT_PUT(s);  // ends the warning's line; the bell goes with it
  s.WARNTEXT_S.clear();
  s.FORECOLOR = fore;
  s.BACKCOLOR = back;
  // No colour from 0 to 7 equals -1, so the restored pair counts as changed.
  s.LASTFORE = -1;
  s.OUTTEXT_S.clear();
  OUT_NOCR(s);  // the caller's colours again, without text
  s.WARNPENDING = 0;
}

}  // namespace morvane::toolkit
