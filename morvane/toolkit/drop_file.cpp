// PCBOARD.SYS: the field map, the reading at start-up and the write-back.
//
// Both directions open the file on channel #2 as a record file whose record
// length is the file's own length (SYSLEN, taken at start-up) and close it
// again at the end of the step. Integer fields are 2-byte little-endian
// images; the chat-minutes field may hold two blanks for "no chat yet".
#include "morvane/toolkit/drop_file.h"

#include <cmath>
#include <string>

#include "morvane/platform/console/console.h"
#include "morvane/platform/console/console_interpreter.h"
#include "morvane/platform/failure.h"
#include "morvane/prim/system.h"
#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/exit.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/field_image.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/name_split.h"
#include "morvane/toolkit/session_state.h"

namespace morvane::toolkit {

using platform::Failure;
namespace failure = platform::failure;

namespace {

// Field `number` of the map: its place from the layout, the session
// variable of its image, and whether the write-back keeps the session's.
constexpr SysField map_field(int number, Bytes Session::*variable, bool kept_from_session) {
  return {sys_place(number).offset, sys_place(number).width, variable, kept_from_session};
}

}  // namespace

const std::array<SysField, 34> kSysFields = {{
    map_field(sys_field::kDisplay, &Session::DISPLAY_S, true),
    map_field(sys_field::kPrinter, &Session::PRINTER_S, false),
    map_field(sys_field::kPageBell, &Session::PAGEBELL_S, true),
    map_field(sys_field::kAlarm, &Session::ALARM_S, true),
    map_field(sys_field::kSysopFlag, &Session::SYSOPFLAG_S, true),
    map_field(sys_field::kErrorCorrected, &Session::ERRCORR_S, false),
    map_field(sys_field::kGraphics, &Session::GRMODE_S, false),
    map_field(sys_field::kNodeChat, &Session::NODECHAT_S, false),
    map_field(sys_field::kPortSpeed, &Session::PORTSPEED_S, false),
    map_field(sys_field::kConnectSpeed, &Session::CONNECT_S, false),
    map_field(sys_field::kUserRecord, &Session::USERREC_S, false),
    map_field(sys_field::kFirstName, &Session::FIRSTNAME_S, false),
    map_field(sys_field::kPassword, &Session::PASSWORD_S, false),
    map_field(sys_field::kLogonMinute, &Session::LOGONMIN_S, false),
    map_field(sys_field::kMinutesUsed, &Session::USEDMIN_S, false),
    map_field(sys_field::kLogonTime, &Session::LOGONTIME_S, false),
    map_field(sys_field::kMinutesAllowed, &Session::ALLOWMIN_S, false),
    map_field(sys_field::kKbytes, &Session::KBYTES_S, false),
    map_field(sys_field::kConference, &Session::CONF_S, false),
    map_field(sys_field::kConferencesJoined, &Session::CONFJOIN_S, false),
    map_field(sys_field::kConferencesScanned, &Session::CONFSCAN_S, false),
    map_field(sys_field::kAddMinutes, &Session::ADDMIN_S, false),
    map_field(sys_field::kChatMinutes, &Session::CHATMIN_S, false),
    map_field(sys_field::kLanguage, &Session::LANGUAGE_S, false),
    map_field(sys_field::kFullName, &Session::FULLNAME_S, false),
    map_field(sys_field::kMinutesLeft, &Session::MINLEFT_S, false),
    map_field(sys_field::kNode, &Session::NODECHR_S, false),
    map_field(sys_field::kEventTime, &Session::EVENTTIME_S, false),
    map_field(sys_field::kEventActive, &Session::EVENTON_S, false),
    map_field(sys_field::kSlideEvent, &Session::SLIDE_S, false),
    map_field(sys_field::kMessageNumber, &Session::MSGNUM_S, false),
    map_field(sys_field::kCommPort, &Session::COMPORT_S, false),
    map_field(sys_field::kReserved, &Session::SYSRESERVED_S, false),
    map_field(sys_field::kExtension, &Session::SYSEXTRA_S, false),
}};

namespace {

Bytes& image(std::array<Bytes, 34>& fields, int number) {
  return fields[static_cast<std::size_t>(number - 1)];
}

int width_of(const SysField& f, int syslen) {
  return f.width >= 0 ? f.width : syslen - kSysFixedLength;
}

// The record on channel #2 as a record file of SYSLEN bytes: open, then
// record 1. An empty file has no record 1 to read.
Bytes read_record(Session& s, int step_label, const platform::OpenRequest& request) {
  run_step(s, step_label, [&] { s.state().channel2 = s.pc.files.open(s.PCBSYS_S, request); });
  Bytes record;
  run_step(s, step_label, [&] {
    if (s.SYSLEN < 1) throw Failure(failure::kInputPastEnd, s.PCBSYS_S + ": empty");
    record = channel2_file(s).get_record(1);
  });
  return record;
}

// The seconds of a "HH:MM" text: the values of its first and last two characters.
double event_seconds(const Bytes& event_time) {
  BytesView text = event_time;
  BytesView hours = text.substr(0, 2);
  BytesView minutes = text.size() >= 2 ? text.substr(text.size() - 2) : text;
  return numeric_value(hours) * 3600 + numeric_value(minutes) * 60;
}

void derive_session_values(Session& s) {
  s.BELLTAG_S = s.PAGEBELL_S == "-1" ? "(B)" : "   ";
  s.ALARMTAG_S = s.ALARM_S == "-1" ? "(A)" : "   ";

  s.NODE_S = std::to_string(s.NODE);
  s.NODENUM_S = s.NODE_S;
  if (s.NODE < 10 && s.NODE_S.size() == 1) s.NODE_S += ' ';

  // The port is checked before the local-caller test: it applies to local
  // callers too.
  if (s.COMPORT_S == "0") {
    s.MCRPORT = 0;
    s.MSRPORT = 0;
  } else if (s.COMPORT_S == "1") {
    s.MCRPORT = 0x3FC;
    s.MSRPORT = 0x3FE;
  } else if (s.COMPORT_S == "2") {
    s.MCRPORT = 0x2FC;
    s.MSRPORT = 0x2FE;
  } else {
    startup_fail(s, "MVnn: Invalid COM port value in PCBOARD.SYS",
                 s.PCBSYS_S + ": comm port " + quoted_as_shown(s.COMPORT_S) + " is not 0, 1 or 2");
  }

  if (s.DISPLAY_S.compare(0, 2, "-1") == 0) s.SCREENON = 1;

  if (s.GRMODE_S == "Y") {
    s.GRAPHICS = 1;
    s.GRTAG_S = "(GR)";
    s.GRCYAN_S = s.ESC_S + "[0;1;36m";
  } else if (s.GRMODE_S == "7") {
    s.state().data_bits = 7;  // 7 data bits, even parity on the port
  }

  s.LOCALMODE = s.CONNECT_S == "Local" ? 1 : 0;
  s.LOCALUSER = s.LOCALMODE;

  // The caller's names.
  s.ANSWER_S = s.FULLNAME_S;
  NAME_SPLIT(s);
  s.FULLNAME_S = s.ANSWER_S;
  s.FIRSTNAME_S = trim_blanks(s.FIRSTNAME_S);
  if (integer_of_image(s.USERREC_S) == 1) {
    s.SYSOPUSER = 1;
    s.FIRSTNAME_S = s.SYSOPFIRST_S;
    s.LASTNAME_S = s.SYSOPLAST_S;
  }

  s.TIMELEFT = integer_of_image(s.MINLEFT_S) * 60.0;

  // A pending event two minutes ahead cuts the time left, across midnight,
  // but never below one minute.
  if (s.EVENTON_S == "-1" && s.SLIDE_S == " 0") {
    double event = event_seconds(s.EVENTTIME_S) - 120;
    double until = event > s.SECSNOW ? event - s.SECSNOW : event + (86400 - s.SECSNOW);
    if (s.TIMELEFT > until) s.TIMELEFT = until;
    if (s.TIMELEFT < 60) s.TIMELEFT = 60;
  }

  if (s.SCREENON == 0 && s.LOCALMODE == 1) {
    platform::plain_print(s.pc.screen, "Your Display [F9] is off and you're in local!");
    platform::plain_print(s.pc.screen, "Press [F9] to display screen.");
  }
}

}  // namespace

double chat_seconds(const Bytes& chat_minutes) {
  return chat_minutes == "  " ? 0 : integer_of_image(chat_minutes) * 60.0;
}

std::array<Bytes, 34> SYS_FIELDS(Session& s, const Bytes& record) {
  std::array<Bytes, 34> fields;
  run_step(s, label::kDoorExitAndSysFields, [&] {
    if (record.size() < static_cast<std::size_t>(kSysFixedLength))
      throw Failure(failure::kFieldOverflow, s.PCBSYS_S + ": shorter than 128 bytes");
    for (std::size_t n = 0; n < kSysFields.size(); ++n) {
      const SysField& f = kSysFields[n];
      std::size_t width = f.width >= 0 ? static_cast<std::size_t>(f.width) : Bytes::npos;
      fields[n] = record.substr(static_cast<std::size_t>(f.offset), width);
    }
  });
  return fields;
}

Bytes sys_record(const Session& s) {
  Bytes record;
  for (const SysField& f : kSysFields) {
    int width = width_of(f, s.SYSLEN);
    if (width > 0) record += fill_field(s.*f.variable, width);
  }
  return record;
}

void read_drop_file(Session& s) {
  if (prim::FILE_EXISTS(s.pc.files, s.PCBSYS_S) != 0)
    startup_fail_missing(s, "MVnn: PCBoard.SYS File NOT Found, See Documentation", s.PCBSYS_S);

  // The record length is the file's own length. SYSLEN is a 16-bit record
  // length: a longer file cannot be read or written back as one record, so
  // the door refuses it before anything is read or written.
  run_step(s, label::kDropFile,
           [&] { s.state().channel2 = s.pc.files.open(s.PCBSYS_S, {platform::FileMode::Input}); });
  std::int64_t length = 0;
  run_step(s, label::kDropFile, [&] { length = channel2_file(s).length(); });
  s.state().channel2.reset();
  if (length > kSysMaxLength)
    startup_fail(s, "MVnn: PCBoard.SYS File too large, See Documentation",
                 s.PCBSYS_S + ": " + std::to_string(length) + " bytes, over the " +
                     std::to_string(kSysMaxLength) + " one record can hold");
  s.SYSLEN = static_cast<int>(length);

  Bytes record = read_record(s, label::kDropFile,
                             {platform::FileMode::Random, platform::FileAccess::Read,
                              platform::FileSharing::Compatibility, s.SYSLEN});
  std::array<Bytes, 34> fields = SYS_FIELDS(s, record);
  for (std::size_t n = 0; n < kSysFields.size(); ++n) s.*kSysFields[n].variable = fields[n];
  s.CONNECTSPEED_S = image(fields, sys_field::kConnectSpeed);
  s.DTESPEED_S = image(fields, sys_field::kPortSpeed);
  s.TIMEON_S = s.LOGONTIME_S;
  Bytes conference = image(fields, sys_field::kConference);
  s.CONF_S = conference.empty() ? "0" : std::to_string(static_cast<unsigned char>(conference[0]));
  Bytes node = image(fields, sys_field::kNode);
  s.NODE = node.empty() ? 0 : static_cast<unsigned char>(node[0]);
  s.state().channel2.reset();

  s.CONF_S = trim_blanks(s.CONF_S);
  s.CONNECT_S = trim_blanks(s.CONNECT_S);
  derive_session_values(s);
}

void write_back_drop_file(Session& s) {
  if (s.SYSREAD != 1) return;
  // The board's own file: one that has gone is failure 53, never made anew.
  platform::OpenRequest request{platform::FileMode::Random, platform::FileAccess::ReadWrite,
                                platform::FileSharing::Compatibility, s.SYSLEN, false};
  if (s.NETWORK == 1) {
    s.ERRMODE = error_mode::kRetryLocks;  // the board or another program may hold it
    s.RETRIES = 0;
    request.sharing = platform::FileSharing::DenyNone;
  }
  Bytes record = read_record(s, label::kCloseWriteBack, request);
  // A file another program cut short since start-up holds no whole record to
  // write back: input past its end, and the file stays as that program left it.
  run_step(s, label::kCloseWriteBack, [&] {
    if (channel2_file(s).length() < s.SYSLEN)
      throw Failure(failure::kInputPastEnd, "PCBOARD.SYS is shorter than at start-up");
  });
  std::array<Bytes, 34> fields = SYS_FIELDS(s, record);

  // Whatever the file holds now survives, except the sysop's switches.
  for (std::size_t n = 0; n < kSysFields.size(); ++n) {
    if (!kSysFields[n].kept_from_session) s.*kSysFields[n].variable = fields[n];
  }

  // Chat minutes: the field's minutes (two blanks: none) plus this run's chat.
  run_step(s, label::kCloseWriteBack, [&] {
    double stored = chat_seconds(image(fields, sys_field::kChatMinutes));
    s.CHATSECS = whole_number(std::floor((s.CHATSECS + stored) / 60));
    s.CHATMIN_S = integer_image(static_cast<int>(s.CHATSECS));
  });

  Bytes updated = sys_record(s);
  run_step(s, label::kCloseWriteBack, [&] { channel2_file(s).put_record(1, updated); });
  s.state().channel2.reset();
  s.ERRMODE = error_mode::kNone;
}

}  // namespace morvane::toolkit
