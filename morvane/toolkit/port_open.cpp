// Opening the caller's line.
#include "morvane/toolkit/port_open.h"

#include <string>

#include "morvane/platform/lines/line.h"
#include "morvane/platform/lines/line_settings.h"
#include "morvane/platform/process/process.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"

namespace morvane::toolkit {

namespace {

// What the sysop most likely did not mean, told on standard error while the
// run goes on as it would: a setting for a caller on a line while the drop
// file says the caller is local, or a caller's COM port on the default
// device because no setting names one. One such setting leaves the run no
// way on: a local caller with the line on standard input and output, for
// which the run took no terminal, has no keyboard to answer any prompt, so
// unless a watcher may type for the node the start-up is refused.
void tell_line_settings_left_aside(Session& s) {
  const platform::LineSettings line = platform::read_line_settings(s.pc.process);
  auto tell = [&](const std::string& text) { s.pc.process.tell_standard_error(text); };
  if (s.LOCALMODE == 1) {
    const std::string local = s.PCBSYS_S + ": the caller is local (connect \"Local\"), so ";
    if (line.socket) tell(local + "MORVANE_SOCKET=" + *line.socket + " is not used");
    const bool watched = !s.pc.process.setting("MORVANE_WATCH_DIR").value_or("").empty();
    if (line.stdio && !watched) {
      startup_fail(s, "The caller is local, and MORVANE_STDIO=1 leaves no keyboard.",
                   local +
                       "with MORVANE_STDIO=1 the run has no keyboard for the caller: "
                       "write PCBOARD.SYS for a caller on a line (morvane-boardgen "
                       "--caller=stdio), or run without MORVANE_STDIO at a terminal");
    }
    if (line.stdio) tell(local + "MORVANE_STDIO=1 is not used");
    return;
  }
  if (line.socket || line.stdio) return;
  const int port = s.COMPORT_S == "1" ? 1 : s.COMPORT_S == "2" ? 2 : 0;
  const bool named = port == 1 ? line.com1_device.has_value() : line.com2_device.has_value();
  if (port != 0 && !named)
    tell(s.PCBSYS_S + ": the caller is on COM" + std::to_string(port) + " and no " +
         platform::LineSettings::com_setting(port) + " names its device, so it is " +
         line.com_device(port));
}

}  // namespace

void build_port_open_text(Session& s) {
  s.PORTOPEN_S = "COM" + s.COMPORT_S + ":" + s.PORTSPEED_S;
  s.PORTOPEN_S += s.GRMODE_S == "7" ? ",E,7,1" : ",N,8,1";
  s.PORTOPEN_S += s.ERRCORR_S == "-1" ? ",DS,CD,CS" : ",DS,CD";
}

void open_port(Session& s) {
  tell_line_settings_left_aside(s);
  if (s.LOCALMODE == 1) return;  // a local caller has no line
  build_port_open_text(s);
  run_step(s, label::kPortAndLock, [&] { s.pc.line.open(s.PORTOPEN_S); });
  s.USEPUT = 1;
}

}  // namespace morvane::toolkit
