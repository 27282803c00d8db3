// Carrier watch and screen clearing.
//
// The carrier is sampled, not watched: one modem-status read before every
// write to the caller. A lost carrier is not a failure: no report, no log
// entry, no farewell and no write-back; the console notice is the only trace.
// The node-lock file goes, as at every end: left, it would keep the other
// nodes out of a door nobody uses.
#include "morvane/toolkit/carrier.h"

#include "morvane/platform/lines/line.h"
#include "morvane/prim/screen.h"
#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/layout.h"
#include "morvane/toolkit/node_lock.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"

namespace morvane::toolkit {

namespace {

bool carrier_present(Session& s) {
  std::uint8_t status = 0;
  run_step(s, label::kCarrierCheck, [&] { status = s.pc.line.modem_status(); });
  return (status & platform::modem::kStatusCarrierDetect) != 0;
}

}  // namespace

void CARRIER_CHECK(Session& s) {
  if (s.MSRPORT == 0) return;  // no modem register to read: no port configured
  // The caller has gone already: the door's hook for the hang-up, which
  // runs after it, reaches nobody.
  if (s.state().hung_up) end_run(s, 0);
  if (carrier_present(s)) return;
  run_step(s, label::kCarrierCheck, [&] {
    if (s.pc.line.is_open()) s.pc.line.close();
  });
  run_step(s, label::kCarrierCheck, [&] {
    s.pc.line.set_modem_control(s.pc.line.modem_control() | platform::modem::kControlDtr);
  });
  if (!carrier_present(s) && s.LOCALMODE == 0) {
    s.LOCALTEXT_S = " Carrier Lost...... Returning to " + s.BBSNAME_S;
    s.FORECOLOR = colour::kRed;
    s.LASTFORE = -1;
    LOCAL_PUT(s);
  }
  // The door is free for the other nodes again.
  release_node_lock(s, label::kCarrierCheck);
  s.state().hung_up = true;
  run_end_hooks(s, true);
  end_run(s, 0);
}

void CLEAR_SCREEN(Session& s) {
  int fore = s.FORECOLOR;
  int back = s.BACKCOLOR;
  if (s.LOCALMODE == 0) {
    CARRIER_CHECK(s);
    run_step(s, label::kClearScreen, [&] { port_write(s, "\f"); });
    if (s.GRAPHICS == 1) run_step(s, label::kClearScreen, [&] { port_write(s, s.CLS_S); });
  }
  if (s.SCREENON != 0) {
    auto& screen = s.pc.screen;
    s.WINBOTTOM = layout::kWindowBottom;
    prim::SCROLL_UP(screen, 1, 1, layout::kWindowBottom, layout::kColumns, prim::MAKE_ATTR(7, 0),
                    0);
    screen.set_cursor(1, 1);
    screen.set_cursor_visible(s.CURSORON != 0);
    prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
    s.FORECOLOR = fore;
    s.BACKCOLOR = back;
    s.LASTFORE = -1;
    OUT_NOCR(s);
  }
}

}  // namespace morvane::toolkit
