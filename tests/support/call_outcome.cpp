// The outcome of a door's calls; see the header.
#include "tests/support/call_outcome.h"

#include <sstream>

#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/session_state.h"
#include "tests/support/console_rig.h"

namespace morvane::testing_support {

std::string session_picture(const toolkit::Session& s) {
  std::ostringstream all;
  all << "OUTTEXT_S=" << s.OUTTEXT_S << " ANSWER_S=" << s.ANSWER_S << " ONEKEY_S=" << s.ONEKEY_S
      << " KEY_S=" << s.KEY_S << " KEYBUF_S=" << s.KEYBUF_S << " MUSIC_S=" << s.MUSIC_S
      << " COLORSEQ_S=" << s.COLORSEQ_S << " LOCALSEQ_S=" << s.LOCALSEQ_S
      << " FORECOLOR=" << s.FORECOLOR << " BACKCOLOR=" << s.BACKCOLOR << " BOLD=" << s.BOLD
      << " BLINK=" << s.BLINK << " BELL=" << s.BELL << " TABCOL=" << s.TABCOL
      << " CENTER=" << s.CENTER << " ROWPOS=" << s.ROWPOS << " COLPOS=" << s.COLPOS
      << " LASTFORE=" << s.LASTFORE << " LASTBACK=" << s.LASTBACK << " INCASE=" << s.INCASE
      << " INMODE=" << s.INMODE << " CURSORON=" << s.CURSORON << " CURROW=" << s.CURROW
      << " CURCOL=" << s.CURCOL << " LASTKEYSECS=" << s.LASTKEYSECS << " IDLEWARN=" << s.IDLEWARN
      << " WARNPENDING=" << s.WARNPENDING << " WARNTEXT_S=" << s.WARNTEXT_S
      << " ERRMODE=" << s.ERRMODE << " RETRIES=" << s.RETRIES << " ERR=" << s.ERR
      << " SECSNOW=" << s.SECSNOW;
  return all.str();
}

CallOutcome outcome_of(const CallSetting& setting,
                       const std::function<std::string(toolkit::Session&)>& body) {
  ConsoleRig rig;
  if (!setting.local_caller) rig.remote_caller();
  for (const std::string& line : setting.own_lines) rig.board.config.push_back(line);
  rig.start();
  if (setting.own_lines.empty()) rig.s.state().channel1.reset();
  rig.machine.dir.write("NEWS.TXT", "Line one\r\nLine two\r\n");
  rig.machine.dir.write("SCORES.DAT", "ADA 120\r\n");
  rig.machine.wait.at(1, [&] { rig.machine.line.type(setting.typed); });
  CallOutcome outcome;
  outcome.exit_code = morvane::testing::exit_code_of([&] { outcome.result = body(rig.s); });
  outcome.sent = rig.machine.line.sent();
  outcome.local = picture(rig.machine.screen);
  outcome.session = session_picture(rig.s);
  if (rig.machine.dir.exists("SCORES.DAT"))
    outcome.result += "|" + rig.machine.dir.read("SCORES.DAT");
  return outcome;
}

}  // namespace morvane::testing_support
