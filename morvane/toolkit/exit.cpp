// DOOR_EXIT: the error log, the line released with DTR kept up, the carrier
// notice, the node-lock file removed, and the end of the program; and the
// start-up refusal.
//
// Each log entry is one line appended with a single write to MORVANE.ERR
// opened for appending, so entries of nodes that end at the same moment are
// never lost or interleaved. A failure while appending is not handled again;
// the entry then goes whole to standard error, after the reason.
// When DOOR_EXIT is entered a second time (a failure in its own steps went to
// the trap), it logs that failure if it has no entry yet and ends the program
// at once: every reported failure leaves exactly one entry.
#include "morvane/toolkit/exit.h"

#include <cstdint>
#include <utility>

#include "morvane/platform/console/console.h"
#include "morvane/platform/console/console_interpreter.h"
#include "morvane/platform/cp437.h"
#include "morvane/platform/files/files.h"
#include "morvane/platform/lines/line.h"
#include "morvane/platform/process/process.h"
#include "morvane/prim/system.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/node_lock.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"

namespace morvane::toolkit {

namespace {

// Nothing in the toolkit sets RETRIES below 0 (the trap only counts up from
// 0): a door program's own main module may, with ERRMODE above 0, to have a
// failure of its own logged as a "Main Module Error" when it ends the run.
bool failure_current(const Session& s) {
  return s.ERR > 0 || (s.ERRMODE > 0 && s.RETRIES < 0);
}

void append_log_entry(Session& s) {
  s.WORKNAME_S = "MORVANE.ERR";
  Bytes middle = (s.RETRIES < 0 ? " Main Module Error " : " MORVNE35 Sub Error ") +
                 decimal_text(s.ERR) + " At Line " + decimal_text(s.ERL);
  s.state().channel2.reset();
  Bytes entry;
  try {
    CLOCK_TEXT(s);
    entry = s.PROGNAME_S + middle + " ON " + date_text(s) + " AT " + s.TIMENOW_S;
    auto log = s.pc.files.open(s.WORKNAME_S, {platform::FileMode::Append});
    log->write(entry + "\r\n");
  } catch (const platform::Failure& failure) {
    // The log is written while a failure is being handled; a second failure
    // here (disk full, log unreachable) is not handled again and the run
    // still ends, but the entry goes whole to standard error instead, so it
    // is never lost without a trace.
    if (entry.empty()) entry = s.PROGNAME_S + middle;
    const std::string why = failure.detail().empty() ? failure.what() : failure.detail();
    s.pc.process.tell_standard_error(why + "; not logged: " + entry);
  }
  s.state().failure_logged = true;
  s.ABORTED = 1;
}

}  // namespace

void run_end_hooks(Session& s, bool hang_up) {
  SessionState& state = s.state();
  for (std::function<void()>* hook : {hang_up ? &state.hang_up_hook : nullptr, &state.end_hook}) {
    if (hook == nullptr || !*hook) continue;
    std::function<void()> taken = std::exchange(*hook, nullptr);
    taken();
  }
}

void end_run(Session& s, int code) {
  s.state().ended_with = code & 0xFF;
  platform::end_program(code);
}

void again_if_ended(const Session& s) {
  if (s.state().ended_with) platform::end_program(*s.state().ended_with);
}

void DOOR_EXIT(Session& s) {
  // A failure already logged (by the first entry, before a failure in the
  // exit's own steps sent the run here again) gets no second entry.
  if (++s.state().door_exit_entries > 1) {
    if (failure_current(s) && !s.state().failure_logged) append_log_entry(s);
    end_run(s, 0);
  }
  // The door's hook, when the run ends here without the farewell before it
  // (a failure that ends the run at once).
  run_end_hooks(s, false);
  if (failure_current(s)) append_log_entry(s);

  // The modem registers are touched only when this run had the line open; a
  // local caller's port is never opened, so there is nothing to act on.
  bool had_line = s.pc.line.is_open();
  if (had_line) {
    run_step(s, label::kDoorExitAndSysFields, [&] { s.pc.line.close(); });
    s.USEPUT = 0;  // the line is released: a report from here on reaches the local screen only
  }
  if (had_line && s.MCRPORT != 0) {
    run_step(s, label::kDoorExitAndSysFields, [&] {
      s.pc.line.set_modem_control(s.pc.line.modem_control() | platform::modem::kControlDtr);
    });
  }
  if (had_line && s.MSRPORT != 0) {
    std::uint8_t status = 0;
    run_step(s, label::kDoorExitAndSysFields, [&] { status = s.pc.line.modem_status(); });
    if ((status & platform::modem::kStatusCarrierDetect) == 0 && s.LOCALMODE == 0) {
      s.FORECOLOR = colour::kRed;
      s.BACKCOLOR = colour::kBlack;
      s.LOCALTEXT_S = "Carrier Lost...... Returning to " + s.BBSNAME_S;
      LOCAL_PUT(s);
      s.ABORTED = 1;
    }
  }
  if (s.ABORTED == 0 && s.ERR == 0) s.state().channel1.reset();
  release_node_lock(s, label::kDoorExitAndSysFields);
  end_run(s, 0);
}

void startup_fail(Session& s, const Bytes& message, const std::string& why) {
  platform::plain_print(s.pc.screen, message);
  s.pc.process.tell_standard_error(why);
  prim::EXIT_CODE(s.pc.screen, 16);
}

void startup_fail_missing(Session& s, const Bytes& message, const Bytes& name) {
  startup_fail(s, message, s.pc.files.why_not_found(name));
}

std::string quoted_as_shown(BytesView text) {
  std::string shown = "\"";
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F)
      shown += c;
    else
      shown += platform::cp437_glyph(byte);
  }
  return shown + "\"";
}

}  // namespace morvane::toolkit
