// PCBOARD.DAT and the USERS record: reading, the version check, the values
// taken from them.
//
// Both files are read on channel #2 and closed again at the end of the step.
// The USERS file is shared between the nodes of a network board: it is opened
// with sharing allowed, after a check that it exists, and lock conflicts on it
// are retried (ERRMODE 70).
#include "morvane/toolkit/board_files.h"

#include "morvane/platform/console/console.h"
#include "morvane/platform/console/console_interpreter.h"
#include "morvane/platform/failure.h"
#include "morvane/prim/system.h"
#include "morvane/prim/text.h"
#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/exit.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/field_image.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/sysop_keys.h"

namespace morvane::toolkit {

namespace {

constexpr int kBoardDataItems = 150;
// The most of PCBOARD.DAT read for its first 150 items, which take a few KB
// on a real board: the items are kept for the whole run, so a file of
// long lines must not make the door hold megabytes.
constexpr std::int64_t kBoardDataBound = std::int64_t{64} * 1024;

// Fields of a USERS record: offset and width.
struct UsersField {
  std::size_t offset;
  std::size_t width;
};
constexpr UsersField kPassword{49, 12};
constexpr UsersField kDataPhone{61, 13};
constexpr UsersField kVoicePhone{74, 13};
constexpr UsersField kLastOn{87, 6};
constexpr UsersField kDirScan{101, 6};
constexpr UsersField kSecurityLevel{107, 1};
constexpr UsersField kTimesOn{108, 2};
constexpr UsersField kUploads{111, 2};
constexpr UsersField kDownloads{113, 2};
constexpr UsersField kComment1{123, 30};
constexpr UsersField kComment2{153, 30};
constexpr UsersField kExpiryDate{185, 6};
constexpr UsersField kConferenceFlags{193, 5};

Bytes field_of(const Bytes& record, UsersField f) {
  return record.substr(f.offset, f.width);
}

}  // namespace

Bytes month_day_year(const Bytes& yymmdd) {
  Bytes date = fill_field(yymmdd, 6);
  return date.substr(2, 2) + "-" + date.substr(4, 2) + "-" + date.substr(0, 2);
}

Bytes conference_map(const Bytes& five_bytes) {
  Bytes map;
  for (char byte : fill_field(five_bytes, 5)) {
    Bytes one(1, byte);
    Bytes bits = "00000000";
    prim::BIT_STRING("R", one, bits);
    map += bits;
  }
  prim::CHAR_REPLACE(map, "0", " ");
  prim::CHAR_REPLACE(map, "1", "X");
  return map;
}

void read_board_data(Session& s) {
  // The PCBOARD.DAT beside PCBOARD.SYS.
  Bytes path = s.PCBSYS_S.substr(0, s.PCBSYS_S.size() - 3) + "DAT";
  if (prim::FILE_EXISTS(s.pc.files, path) != 0)
    startup_fail_missing(s, "MVnn: PCBoard.DAT File NOT Found, See Documentation", path);

  run_step(s, label::kBoardData, [&] {
    platform::OpenRequest request{platform::FileMode::Input, platform::FileAccess::Read};
    request.input_bound = kBoardDataBound;
    s.state().channel2 = s.pc.files.open(path, request);
  });
  for (int n = 1; n <= kBoardDataItems; ++n) {
    run_step(s, label::kBoardData,
             [&] { s.PCBDAT_S[static_cast<std::size_t>(n)] = channel2_file(s).read_item(); });
  }
  s.state().channel2.reset();

  if (s.PCBDAT_S[1].find("14.") == Bytes::npos) {
    s.pc.process.tell_standard_error(path + ": item 1 " + quoted_as_shown(s.PCBDAT_S[1]) +
                                     " names no version 14.x");
    platform::plain_print(s.pc.screen, "You Are Using An Incorrect Version Of MORVANE !");
    platform::plain_print(s.pc.screen, "If You Are Running PCBoard 14.x Or Greater,");
    platform::plain_print(s.pc.screen, "You Must Be Using MORVANE V3.3 Or Higher");
    s.PAUSE = 30;
    PAUSE_TENTHS(s);
    prim::EXIT_CODE(s.pc.screen, 0);
  }

  run_step(s, label::kBoardData, [&] {
    s.LOCALFORE = whole_number(numeric_value(s.PCBDAT_S[110]) - 30);
    s.USERSPATH_S = trim_blanks(s.PCBDAT_S[29]);
    s.DISPMODE = whole_number(numeric_value(s.PCBDAT_S[77]));
  });
  if (s.DISPMODE == 0) s.LOCALCYAN_S = s.ESC_S + "[0;1;36m";
  s.NETTEXT_S = trim_blanks(s.PCBDAT_S[90]);
}

void read_users_record(Session& s) {
  s.NETWORK = s.NETTEXT_S == "-1" ? 1 : 0;
  platform::OpenRequest request{platform::FileMode::Random, platform::FileAccess::Read,
                                platform::FileSharing::Compatibility, kUsersRecordLength};
  if (s.NETWORK == 1) {
    s.ERRMODE = error_mode::kRetryLocks;  // other nodes read it too
    s.RETRIES = 0;
    if (prim::FILE_EXISTS(s.pc.files, s.USERSPATH_S) != 0)
      startup_fail_missing(s, "MVnn: USERS File NOT Found, See Documentation", s.USERSPATH_S);
    request.sharing = platform::FileSharing::DenyNone;
  }
  run_step(s, label::kUsersFile,
           [&] { s.state().channel2 = s.pc.files.open(s.USERSPATH_S, request); });
  Bytes record;
  run_step(s, label::kUsersFile,
           [&] { record = channel2_file(s).get_record(integer_of_image(s.USERREC_S)); });
  record = fill_field(record, kUsersRecordLength);

  s.USERPW_S = field_of(record, kPassword);
  s.DATAPHONE_S = field_of(record, kDataPhone);
  s.VOICEPHONE_S = field_of(record, kVoicePhone);
  s.LASTON_S = field_of(record, kLastOn);
  Bytes conference_flags = field_of(record, kConferenceFlags);
  s.DIRSCAN_S = field_of(record, kDirScan);
  s.SECLEVEL = static_cast<unsigned char>(record[kSecurityLevel.offset]);
  s.TIMESON = static_cast<float>(integer_of_image(field_of(record, kTimesOn)));
  s.UPLOADS = static_cast<float>(integer_of_image(field_of(record, kUploads)));
  s.DOWNLOADS = static_cast<float>(integer_of_image(field_of(record, kDownloads)));
  s.EXPDATE_S = field_of(record, kExpiryDate);
  if (s.EXPDATE_S == "      ") s.EXPDATE_S = "000000";  // no expiry date
  s.EXPDATE_S = month_day_year(s.EXPDATE_S);
  s.COMMENT1_S = field_of(record, kComment1);
  s.COMMENT2_S = field_of(record, kComment2);
  s.state().channel2.reset();

  s.LASTON_S = month_day_year(s.LASTON_S);
  s.CONFMAP_S = conference_map(conference_flags);
}

}  // namespace morvane::toolkit
