// INITIALIZE, its start values and the start-up checks.
//
// The steps run in a fixed order: the failure trap first, the clock, the
// console, the start values, the PROGB_S checks, the screen, the command line,
// the configuration file, then the board's files (drop_file.cpp,
// board_files.cpp; the node's watch socket opens once PCBOARD.SYS has named
// the node), the line (port_open.cpp), the caller's character set when the
// sysop asks for it to be found (charset_probe.cpp) and the node lock
// (node_lock.cpp), the start-up screen and the chat-time check. Every file step runs inside
// run_step with the label of its group, so its failures reach the trap with
// that label.
#include "morvane/toolkit/startup.h"

#include "morvane/platform/failure.h"
#include "morvane/platform/version.h"
#include "morvane/prim/screen.h"
#include "morvane/prim/system.h"
#include "morvane/prim/text.h"
#include "morvane/toolkit/board_files.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/charset_probe.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/drop_file.h"
#include "morvane/toolkit/exit.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/field_image.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/layout.h"
#include "morvane/toolkit/node_lock.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/port_open.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/status.h"
#include "morvane/toolkit/wait.h"

namespace morvane::toolkit {

using platform::Failure;
namespace failure = platform::failure;

namespace {

// The command line: the arguments joined by blanks. DOS kept 127 characters
// of it; here the limit is a few kilobytes, room for any configuration file's
// path, and a longer line is refused rather than cut.
constexpr int kCommandTailLength = 4096;
// PCBOARD.SYS: the file name that ends configuration line 1.
constexpr std::size_t kDropFileNameLength = 11;

// Step 5: the base name must have at most 8 characters before a dot, and
// ends in a dot afterwards.
void check_base_name(Session& s) {
  if (s.PROGB_S.empty())
    startup_fail(s, "MVnn: Data element: PROGB$ is empty. See DOCS",
                 "the door program gives no base name (PROGB$)");
  std::size_t dot = s.PROGB_S.find('.');
  std::size_t position = dot == Bytes::npos ? 0 : dot + 1;
  if (position > 9 || (s.PROGB_S.size() > 8 && position == 0))
    startup_fail(s, "MVnn: Data element PROGB$ length > 8. See DOCS",
                 "the door program's base name (PROGB$) " + quoted_as_shown(s.PROGB_S) +
                     " has more than 8 characters before a dot");
  if (s.PROGB_S.back() != '.') s.PROGB_S += '.';
}

// Step 6: the cursor shape of the adapter, the cursor hidden at the top left.
void prepare_screen(Session& s) {
  s.CURSORON = 0;
  int adapter = 0;
  int columns = 0;
  prim::VIDEO_TYPE(s.pc.screen, adapter, columns);
  s.CURSTART = s.CURSTOP = adapter == 0 ? 13 : 7;
  prim::place_cursor(s.pc.screen, 1, 1, s.CURSORON, s.CURSTART, s.CURSTOP);
}

// Step 7: DOORPARMS_S and the configuration file's name.
Bytes read_command_line(Session& s) {
  Bytes tail(kCommandTailLength, ' ');
  int count = prim::COMMAND_TAIL(s.pc.process, tail);
  if (count < 0 && !s.pc.process.command_tail().empty())  // there, but longer than the buffer
    startup_fail(s,
                 "MVnn: Command line longer than " + std::to_string(kCommandTailLength) +
                     " characters, See Documentation",
                 "the command line is longer than the " + std::to_string(kCommandTailLength) +
                     " characters a door takes");
  // A tail that cannot be read leaves the buffer of blanks: no word at all.
  s.DOORPARMS_S = count >= 0 ? tail.substr(0, static_cast<std::size_t>(count)) : tail;
  int words = prim::WORD_COUNT(s.DOORPARMS_S);
  if (words == 0)
    startup_fail(s, "Configuration file (.CFG) parameter is missing. See DOC",
                 "no configuration file named on the command line (see --help)");
  Bytes name = word(s.DOORPARMS_S, 1);
  if (words == 1) {
    if (prim::FILE_EXISTS(s.pc.files, name) != 0)
      startup_fail_missing(s, "MVnn: Configuration File NOT Found, See Documentation", name);
    return name;
  }
  Bytes rest;
  for (int n = 2; n <= words; ++n) rest += word(s.DOORPARMS_S, n) + " ";
  s.DOORPARMS_S = trim_blanks(rest);
  return name;
}

// Step 8: lines 1 to 4 of the configuration file on channel #1, left open.
void read_configuration(Session& s, const Bytes& name) {
  run_step(s, label::kStartup, [&] {
    s.state().channel1 =
        s.pc.files.open(name, {platform::FileMode::Input, platform::FileAccess::Read});
  });
  Bytes* lines[] = {&s.PCBSYS_S, &s.BBSNAME_S, &s.SYSOPFIRST_S, &s.SYSOPLAST_S};
  for (Bytes* line : lines) {
    run_step(s, label::kStartup, [&] {
      if (!s.state().channel1) throw Failure(failure::kBadFileMode, name + ": not open");
      *line = s.state().channel1->read_line();
    });
  }
  s.PCBSYS_S = trim_blanks(s.PCBSYS_S);
}

// Step 9: the ENDMON file beside PCBOARD.SYS. Line 1 must at least hold the
// file name PCBOARD.SYS.
void derive_board_paths(Session& s) {
  s.WORKNAME_S = "ENDMON";
  run_step(s, label::kStartup, [&] {
    if (s.PCBSYS_S.size() < kDropFileNameLength)
      throw Failure(
          failure::kIllegalFunctionCall,
          "configuration line 1 " + quoted_as_shown(s.PCBSYS_S) + " is too short for PCBOARD.SYS");
    s.ENDMON_S = s.PCBSYS_S.substr(0, s.PCBSYS_S.size() - kDropFileNameLength) + s.WORKNAME_S;
  });
  s.SYSREAD = 1;
  s.BBSTYPE_S = "PCBoard";
}

// Step 14: the cleared screen, the cursor where the clearing left it, the
// status rows.
void draw_start_screen(Session& s) {
  s.ERRMODE = error_mode::kNone;
  s.FORECOLOR = colour::kYellow;
  s.BACKCOLOR = colour::kBlack;
  CLEAR_SCREEN(s);
  auto& screen = s.pc.screen;
  prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
  put_cursor_back(s);
  STATUS_DRAW(s);
}

}  // namespace

void set_start_values(Session& s) {
  s.STARTSECS = s.SECSNOW;
  s.TABCOL = 1;
  s.USEPUT = 0;
  s.STATUSPAGE = status_page::kStandard;
  s.LASTKEYSECS = s.SECSNOW;
  s.INCASE = 1;
  s.BOLD = 1;
  s.DOORSTART = s.STARTSECS;
  s.state().data_bits = 8;
  s.GRAPHICS = 0;
  s.SYSOPUSER = 0;
  s.CHATSECS = 0;
  s.CR_S = "\r";
  s.LF_S = "\n";
  s.ESC_S = "\x1b";
  s.GRTAG_S = "(NG)";
  // Clear, then home: the terminals of today clear without moving the cursor
  // (the DOS-era ANSI driver also homed it on "[2J"), and the next text must
  // start at row 1, column 1 everywhere.
  s.CLS_S = s.ESC_S + "[2J" + s.ESC_S + "[H";
  s.REVERSE_S = s.ESC_S + "[0;30;47m";
  s.REVBLINK_S = s.ESC_S + "[0;5;30;47m";
  s.ALERT_S = s.ESC_S + "[0;1;33;41m";
  s.SCREENON = 0;
  s.WINBOTTOM = layout::kWindowBottom;
  s.TOOLVER_S = platform::kMorvaneVersion;
  s.TOOLDATE_S = "04/01/89";
  s.TOOLNAME_S = "Morvane";
  s.CREDIT_S = "Written in C++20 for Linux";
}

void check_chat_time(Session& s) {
  if (chat_seconds(s.CHATMIN_S) <= 86400) return;
  s.OUTTEXT_S = "MV26: Invalid data in PCBOARD.SYS file: CHATTIME exceeds 1440 min.";
  OUT_PUT(s);
  DOOR_CLOSE(s);
}

void INITIALIZE(Session& s) {
  // From here on every failure goes to ERROR_TRAP: each step runs under run_step.
  CLOCK_READ(s);
  set_start_values(s);
  check_base_name(s);
  prepare_screen(s);
  Bytes configuration = read_command_line(s);
  read_configuration(s, configuration);
  derive_board_paths(s);
  read_drop_file(s);
  s.pc.watch.open(s.NODE);  // the node is known: it can be watched from here on
  read_board_data(s);
  read_users_record(s);
  open_port(s);
  serve_sysop_while_line_stalls(s);
  find_callers_character_set(s);
  take_node_lock(s);
  draw_start_screen(s);
  check_chat_time(s);
}

bool read_configuration_line(Session& s, Bytes& line) {
  bool read = false;
  run_step(s, label::kConfigFile, [&] {
    std::unique_ptr<platform::File>& file = s.state().channel1;
    if (!file || file->at_end()) return;
    line = file->read_line();
    read = true;
  });
  return read;
}

void close_configuration(Session& s) {
  s.state().channel1.reset();
}

}  // namespace morvane::toolkit
