// The door session: every session variable of one run, in one record.
//
// The toolkit's routines take no arguments and return no results; they act on
// this record. A caller sets the variables a routine reads (OUTTEXT_S and
// FORECOLOR before OUT_PUT), calls it, and reads what it leaves (ANSWER_S).
// Names are the system's own: a text variable ends in _S.
//
// Every number starts at 0 and every text empty, except where a start value is
// given below; INITIALIZE sets the rest. Integers are 16-bit signed as the
// board counts them; times are whole seconds of the day held in doubles.
//
// The channels (#1 the configuration file, #2 one board or toolkit file at a
// time, #3 the caller's line, #4 the console device "CONS:") and the rest of
// what the toolkit keeps for itself between its routines are its own
// bookkeeping, no part of this record's promise: state() holds them, a type
// the toolkit defines inside. The fields are grouped by the subsystem that
// owns them.
#pragma once

#include <array>
#include <memory>

#include "morvane/platform/bytes.h"
#include "morvane/platform/machine.h"
#include "morvane/prim/text.h"
#include "morvane/toolkit/session_values.h"

namespace morvane::toolkit {

// A number as the board writes it in reports and the log (" 57", "-3").
using prim::decimal_text;

// The toolkit's bookkeeping of a run, defined inside the toolkit.
struct SessionState;

struct Session {
  explicit Session(platform::Machine& machine);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The PC the door runs on: its screen, keyboard, line, clock, files.
  platform::Machine& pc;

  // The toolkit's own bookkeeping (its channels, queues and counts): for the
  // toolkit's routines, no door's business.
  SessionState& state() { return *state_; }
  const SessionState& state() const { return *state_; }

  // --- Identity, set by the door program before INITIALIZE -----------------
  Bytes PROGNAME_S;
  Bytes PROGB_S;
  Bytes PROGVER_S;
  int NODESTATE = node_state::kOneNodeAtATime;

  // --- Output control (line output and colours) ----------------------------
  Bytes OUTTEXT_S;
  Bytes LOCALTEXT_S;
  Bytes KEY_S;
  Bytes KEYBUF_S;
  Bytes MUSIC_S;
  Bytes COLORSEQ_S;
  Bytes LOCALSEQ_S;
  int FORECOLOR = colour::kYellow;
  int BACKCOLOR = colour::kBlack;
  int BOLD = 1;
  int BLINK = 0;
  int BELL = 0;
  int TABCOL = 1;
  int CENTER = 0;
  int ROWPOS = 0;
  int COLPOS = 0;
  int VIAPUT = 0;
  int LASTFORE = 0;
  int LASTBACK = 0;
  int LASTBOLD = 0;
  int LASTBLINK = 0;
  int GRAPHICS = 0;
  int LOCALMODE = 0;
  int LOCALUSER = 0;
  int USEPUT = 0;

  // --- Fixed texts built at start-up ---------------------------------------
  Bytes CR_S;
  Bytes LF_S;
  Bytes ESC_S;
  Bytes CLS_S;  // clear the caller's screen and home the cursor: ESC [2J ESC [H
  Bytes REVERSE_S;
  Bytes REVBLINK_S;
  Bytes ALERT_S;
  Bytes GRTAG_S;
  Bytes GRCYAN_S;
  Bytes LOCALCYAN_S;
  Bytes TOOLVER_S;
  Bytes TOOLDATE_S;
  Bytes TOOLNAME_S;
  Bytes CREDIT_S;
  Bytes BBSTYPE_S;

  // --- Local screen ---------------------------------------------------------
  int SCREENON = 0;
  int WINBOTTOM = 23;
  int CURSORON = 0;
  int CURSTART = 0;
  int CURSTOP = 0;
  int CURROW = 0;
  int CURCOL = 0;
  int CURPAGE = 0;
  int STATUSPAGE = 0;
  int DISPMODE = 0;
  int LOCALFORE = 0;
  int ROW24SHOWN = 0;
  int STATUSBUSY = 0;
  int FLAGCOL = 0;  // column of the flag group on the standard status page
  Bytes FIELD_S;

  // --- Clock and time limits ------------------------------------------------
  int HOURS = 0;
  int MINUTES = 0;
  int SECONDS = 0;
  double CLOCKSECS = 0;
  double SECSNOW = 0;
  double STARTSECS = 0;
  double DOORSTART = 0;
  double LASTKEYSECS = 0;
  double TIMELEFT = 0;
  double CHATSECS = 0;
  double CHATSTART = 0;
  double CHATRUN = 0;
  double ELAPSED = 0;   // seconds from STARTSECS to the last time update
  double SECSLEFT = 0;  // seconds left at the last time update
  Bytes TIMENOW_S;
  Bytes LASTCLOCK_S;
  Bytes REMAIN_S;
  Bytes WARNTEXT_S;
  int CHATACTIVE = 0;
  int IDLEWARN = 0;
  int TIMEHOLD = 0;
  int WARNLEVEL = 0;
  int WARNPENDING = 0;
  int MINUTETICK = 0;

  // --- Configuration and board ----------------------------------------------
  Bytes DOORPARMS_S;
  Bytes PCBSYS_S;
  Bytes BBSNAME_S;
  Bytes SYSOPFIRST_S;
  Bytes SYSOPLAST_S;
  Bytes ENDMON_S;
  Bytes WORKNAME_S;
  int NETWORK = 0;
  Bytes NETTEXT_S;
  std::array<Bytes, 151> PCBDAT_S;  // items 1..150; [0] unused
  Bytes USERSPATH_S;
  int SYSREAD = 0;
  int SYSLEN = 0;

  // --- Caller, from PCBOARD.SYS (field images unless noted) -----------------
  Bytes DISPLAY_S, PRINTER_S, PAGEBELL_S, ALARM_S, SYSOPFLAG_S, ERRCORR_S, GRMODE_S, NODECHAT_S,
      PORTSPEED_S, DTESPEED_S, CONNECT_S, CONNECTSPEED_S, USERREC_S, FIRSTNAME_S, PASSWORD_S,
      LOGONMIN_S, USEDMIN_S, LOGONTIME_S, TIMEON_S, ALLOWMIN_S, KBYTES_S, CONF_S, CONFJOIN_S,
      CONFSCAN_S, ADDMIN_S, CHATMIN_S, LANGUAGE_S, FULLNAME_S, MINLEFT_S, NODECHR_S, EVENTTIME_S,
      EVENTON_S, SLIDE_S, MSGNUM_S, COMPORT_S, SYSRESERVED_S, SYSEXTRA_S;
  Bytes LASTNAME_S;
  int SYSOPUSER = 0;
  int NODE = 0;
  Bytes NODE_S;
  Bytes NODENUM_S;
  Bytes BELLTAG_S;
  Bytes ALARMTAG_S;
  int MCRPORT = 0;
  int MSRPORT = 0;
  Bytes PORTOPEN_S;

  // --- Caller, from the USERS record -----------------------------------------
  Bytes USERPW_S, DATAPHONE_S, VOICEPHONE_S, LASTON_S, DIRSCAN_S, EXPDATE_S, COMMENT1_S, COMMENT2_S,
      CONFMAP_S;
  float SECLEVEL = 0;
  float TIMESON = 0;
  float UPLOADS = 0;
  float DOWNLOADS = 0;

  // --- Failure handling ----------------------------------------------------
  int ERRMODE = error_mode::kNone;
  int RETRIES = 0;
  int ABORTED = 0;
  int PAUSE = 0;
  int ERR = 0;  // the current failure number, 0 when none
  int ERL = 0;  // the step label of the current failure

  // --- Sysop keys ------------------------------------------------------------
  Bytes KEYLETTER_S;  // "N" or "X": the Alt key just pressed

  // --- Caller input and chat ---------------------------------------------------
  Bytes ONEKEY_S;    // the key of the last IN_POLL / IN_POLLECHO turn, or empty
  int CHATFORE = 0;  // the typist's colour while a chat line's prompt is written

  // --- Work ------------------------------------------------------------------
  Bytes ANSWER_S;
  int INCASE = 0;
  int INMODE = input_mode::kNone;
  double FREEMEM = 0;

 private:
  std::unique_ptr<SessionState> state_;
};

}  // namespace morvane::toolkit
