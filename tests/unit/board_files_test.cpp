// PCBOARD.DAT and the USERS record: the version check, the items taken, the
// USERS fields, the date rearrangements, the conference map, shared opening.
#include "morvane/toolkit/board_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/testing/fake_files.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/drop_file.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/startup.h"
#include "tests/support/test_board.h"
#include "tests/support/text_checks.h"

namespace {

using morvane::Bytes;
using morvane::testing_support::StartupRig;

using morvane::testing_support::shows;

// A rig whose session has read PCBOARD.SYS and stands before PCBOARD.DAT.
struct BoardRig : StartupRig {
  BoardRig() = default;
  void prepare() {
    write_board();
    morvane::toolkit::CLOCK_READ(s);
    morvane::toolkit::set_start_values(s);
    s.PROGB_S = "KRAVMSGS.";
    s.PCBSYS_S = machine.dir.file("PCBOARD.SYS");
    s.SYSREAD = 1;
    morvane::toolkit::read_drop_file(s);
  }
  // A screen row without its trailing blanks.
  std::string row(int n) const {
    std::string text = machine.screen.row_text(n);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // Both readings; the exit code, or -1 when they returned.
  int read_both() {
    return morvane::testing::exit_code_of([&] {
      morvane::toolkit::read_board_data(s);
      morvane::toolkit::read_users_record(s);
    });
  }
};

TEST(BoardData, Version14PassesAndEveryFirst150ItemsAreKept) {
  BoardRig rig;
  rig.board.data.item(1) = "PCBoard Version 14.5";
  rig.board.data.item(150) = "LAST";
  rig.board.data.item(151) = "NOT KEPT";
  rig.prepare();
  ASSERT_EQ(rig.read_both(), -1) << rig.screen();
  EXPECT_EQ(rig.s.PCBDAT_S[1], "PCBoard Version 14.5");
  EXPECT_EQ(rig.s.PCBDAT_S[150], "LAST");
  EXPECT_EQ(rig.s.USERSPATH_S, rig.machine.dir.file("USERS"));
  EXPECT_EQ(rig.s.DISPMODE, 0);
  EXPECT_EQ(rig.s.LOCALCYAN_S, "\x1b[0;1;36m");
  EXPECT_EQ(rig.s.LOCALFORE, 7);
  EXPECT_EQ(rig.s.NETTEXT_S, "0");
  EXPECT_EQ(rig.s.NETWORK, 0);
  EXPECT_FALSE(rig.s.state().channel2);
}

// Another version: three lines, a 3-second pause (on the fake clock), exit
// code 0; nothing written, nothing sent.
TEST(BoardData, OtherVersionShowsThreeLinesPausesAndEnds) {
  BoardRig rig;
  rig.board.data.item(1) = "PCBoard Version 15.0";
  rig.prepare();
  auto before = morvane::testing_support::folder_snapshot(rig.machine.dir);
  rig.files.clear_events();
  std::int64_t start = rig.machine.clock.monotonic_ms();
  morvane::platform::LocalTime started = rig.machine.clock.now();

  EXPECT_EQ(rig.read_both(), 0);
  EXPECT_EQ(rig.row(1), "You Are Using An Incorrect Version Of MORVANE !");
  EXPECT_EQ(rig.row(2), "If You Are Running PCBoard 14.x Or Greater,");
  EXPECT_EQ(rig.row(3), "You Must Be Using MORVANE V3.3 Or Higher");
  EXPECT_EQ(rig.row(4), "");
  EXPECT_EQ(rig.machine.process.standard_error,
            std::vector<std::string>{rig.machine.dir.file("PCBOARD.DAT") +
                                     ": item 1 \"PCBoard Version 15.0\" names no version 14.x"});
  morvane::platform::LocalTime ended = rig.machine.clock.now();
  int waited = (ended.hour * 3600 + ended.minute * 60 + ended.second) -
               (started.hour * 3600 + started.minute * 60 + started.second);
  EXPECT_GE(waited, 3);
  EXPECT_LE(waited, 4);
  EXPECT_GE(rig.machine.clock.monotonic_ms() - start, 2000);
  EXPECT_FALSE(rig.files.wrote_to());
  EXPECT_EQ(morvane::testing_support::folder_snapshot(rig.machine.dir), before);
  EXPECT_TRUE(rig.machine.line.sent().empty());
}

// The same refusal in a whole start-up, with the local screen set up: its
// pause comes before any status row is drawn, so rows 24 and 25 stay blank
// (no time left, no clock under the message).
TEST(BoardData, OtherVersionAtStartUpLeavesTheStatusRowsBlank) {
  StartupRig rig;
  rig.board.data.item(1) = "PCBoard Version 15.0";
  rig.write_board();
  ASSERT_EQ(rig.initialize(), 0) << rig.screen();
  ASSERT_EQ(rig.s.SCREENON, 1) << "the screen is set up before the board's files are read";
  EXPECT_TRUE(
      morvane::testing_support::shows(rig.screen(), "You Must Be Using MORVANE V3.3 Or Higher"));
  EXPECT_EQ(rig.machine.screen.row_text(24), std::string(80, ' ')) << rig.screen();
  EXPECT_EQ(rig.machine.screen.row_text(25), std::string(80, ' ')) << rig.screen();
}

TEST(BoardData, CommaInALineShiftsEveryLaterItem) {
  BoardRig rig;
  rig.prepare();
  morvane::tools::BoardData data;
  data.item(5) = "FIRST,SECOND";
  for (int n = 6; n <= 160; ++n) data.item(n) = "item" + std::to_string(n);
  data.item(28) = rig.machine.dir.file("USERS");                  // item 29 after the shift
  data.item(76) = "-1";                                           // item 77
  data.item(89) = "-1";                                           // item 90
  data.item(109) = "34";                                          // item 110
  rig.machine.dir.write("PCBOARD.DAT", data.encode_unchecked());  // the board writer refuses it
  ASSERT_EQ(rig.read_both(), -1) << rig.screen();
  EXPECT_EQ(rig.s.PCBDAT_S[5], "FIRST");
  EXPECT_EQ(rig.s.PCBDAT_S[6], "SECOND");
  EXPECT_EQ(rig.s.PCBDAT_S[7], "item6");
  EXPECT_EQ(rig.s.USERSPATH_S, rig.machine.dir.file("USERS"));
  EXPECT_EQ(rig.s.DISPMODE, -1);
  EXPECT_EQ(rig.s.LOCALCYAN_S, "");
  EXPECT_EQ(rig.s.NETWORK, 1);
  EXPECT_EQ(rig.s.LOCALFORE, 4);
}

TEST(BoardData, NumericItems) {
  struct Case {
    Bytes item77, item110;
    int dispmode, localfore;
  };
  // Item 77 is rounded with halves going to the even number, so 1.5 and 2.5 both give 2. Item 110
  // is rounded and then loses 30: 36.6 gives 37 and so 7. Leading blanks and trailing letters are
  // passed over ("  33xyz" is 33, so 3), an exponent counts (3.7E1 is 37), and text without a
  // number is 0, which ends as -30.
  const Case cases[] = {
      {"0", "37", 0, 7},     {"-1", "31", -1, 1},      {"2", "abc", 2, -30},    {"", "", 0, -30},
      {"1.5", "36.6", 2, 7}, {"2.5", "  33xyz", 2, 3}, {"7E1", "3.7E1", 70, 7},
  };
  for (const Case& c : cases) {
    BoardRig rig;
    rig.board.data.item(77) = c.item77;
    rig.board.data.item(110) = c.item110;
    rig.prepare();
    ASSERT_EQ(rig.read_both(), -1) << rig.screen();
    EXPECT_EQ(rig.s.DISPMODE, c.dispmode) << c.item77;
    EXPECT_EQ(rig.s.LOCALFORE, c.localfore) << c.item110;
  }
}

// A USERS path padded with blanks (a quoted item keeps them) still opens.
TEST(BoardData, BlankPaddedUsersPathStillOpens) {
  BoardRig rig;
  rig.prepare();
  morvane::tools::BoardData data;
  data.item(29) = "\"" + rig.machine.dir.file("USERS") + "      \"";
  data.item(90) = "\"-1  \"";
  rig.machine.dir.write("PCBOARD.DAT", data.encode());
  ASSERT_EQ(rig.read_both(), -1) << rig.screen();
  EXPECT_EQ(rig.s.USERSPATH_S, rig.machine.dir.file("USERS"));
  EXPECT_EQ(rig.s.NETWORK, 1);
  EXPECT_EQ(rig.s.USERPW_S, "SECRET      ");
}

// Fewer than 150 items: input past end of file, trapped at 60044, reported on
// the local screen and logged; the run ends at once.
TEST(BoardData, FewerThan150ItemsIsReportedAndLogged) {
  BoardRig rig;
  // One item short, so the read of item 150 is the one that meets the end of the file.
  rig.board.data.items.resize(149);
  rig.prepare();
  // The program name heads the line in MORVANE.ERR that is compared below.
  rig.s.PROGNAME_S = "KravMsgs";
  // The exit code is 0 for a reported error too, so only the screen and the log tell it from
  // another ending.
  EXPECT_EQ(rig.read_both(), 0);
  std::string screen = rig.screen();
  EXPECT_TRUE(shows(screen, "MV06: Input past end of file")) << screen;
  EXPECT_TRUE(shows(screen, "Error  62 in line  60044")) << screen;
  EXPECT_TRUE(shows(screen, "MV12: Initialization Error in INITIALIZE SUB")) << screen;
  EXPECT_TRUE(shows(screen, "MV14: Error in PCBOARD.DAT file.")) << screen;
  EXPECT_FALSE(shows(screen, "Thank you for using"));
  EXPECT_EQ(rig.machine.dir.read("MORVANE.ERR"),
            "KravMsgs MORVNE35 Sub Error  62 At Line  60044 ON 12-22-2026 AT 10:00\r\n");
  EXPECT_TRUE(rig.machine.line.sent().empty());
}

TEST(UsersRecord, FieldsOfTheCallersRecord) {
  BoardRig rig;
  morvane::tools::UsersRecord caller;
  caller.password = "OPEN SESAME";
  caller.data_phone = "217-555-0199";
  caller.voice_phone = "217-555-0198";
  caller.last_on = "901222";
  caller.dir_scan = "901201";
  caller.security_level = 200;
  caller.times_on = 1234;
  caller.uploads = -2;
  caller.downloads = 32767;
  caller.comment1 = "First comment";
  caller.comment2 = "Second comment";
  caller.expiry_date = "900131";
  caller.conference_flags = Bytes("\x01\x80\x00\x00\xFF", 5);
  rig.board.users = {morvane::tools::UsersRecord{}, morvane::tools::UsersRecord{}, caller};
  rig.board.drop.user_record = 3;
  rig.prepare();
  ASSERT_EQ(rig.read_both(), -1) << rig.screen();
  const morvane::toolkit::Session& s = rig.s;
  EXPECT_EQ(s.USERPW_S, "OPEN SESAME ");
  EXPECT_EQ(s.DATAPHONE_S, "217-555-0199 ");
  EXPECT_EQ(s.VOICEPHONE_S, "217-555-0198 ");
  EXPECT_EQ(s.LASTON_S, "12-22-90");
  EXPECT_EQ(s.DIRSCAN_S, "901201");
  EXPECT_EQ(s.SECLEVEL, 200);
  EXPECT_EQ(s.TIMESON, 1234);
  EXPECT_EQ(s.UPLOADS, -2);
  EXPECT_EQ(s.DOWNLOADS, 32767);
  EXPECT_EQ(s.COMMENT1_S, "First comment" + Bytes(17, ' '));
  EXPECT_EQ(s.COMMENT2_S, "Second comment" + Bytes(16, ' '));
  EXPECT_EQ(s.EXPDATE_S, "01-31-90");
  EXPECT_EQ(s.CONFMAP_S, "X" + Bytes(14, ' ') + "X" + Bytes(16, ' ') + Bytes(8, 'X'));
  EXPECT_FALSE(s.state().channel2);
}

TEST(UsersRecord, DatesAndConferenceMap) {
  EXPECT_EQ(morvane::toolkit::month_day_year("000000"), "00-00-00");
  EXPECT_EQ(morvane::toolkit::month_day_year("900131"), "01-31-90");
  EXPECT_EQ(morvane::toolkit::month_day_year("      "), "  -  -  ");  // last-on has no blank test
  EXPECT_EQ(morvane::toolkit::conference_map(Bytes("\x01\0\0\0\0", 5)), "X" + Bytes(39, ' '));
  EXPECT_EQ(morvane::toolkit::conference_map(Bytes("\0\x80\0\0\0", 5)),
            Bytes(15, ' ') + "X" + Bytes(24, ' '));
  EXPECT_EQ(morvane::toolkit::conference_map(Bytes(5, '\0')), Bytes(40, ' '));
  EXPECT_EQ(morvane::toolkit::conference_map(Bytes("\0\0\0\0\x80", 5)), Bytes(39, ' ') + "X");
}

TEST(UsersRecord, NoExpiryDateReadsAsZeros) {
  BoardRig rig;
  // Index 1 is record 2, the caller's record in the sample board. A blank expiry date is replaced
  // by zeros before it is rearranged, whereas a blank last-on date would keep its blanks.
  rig.board.users[1].expiry_date = "      ";
  rig.prepare();
  ASSERT_EQ(rig.read_both(), -1) << rig.screen();
  EXPECT_EQ(rig.s.EXPDATE_S, "00-00-00");
}

// A record number outside the file, or a missing file on a single-node
// board, is trapped at 60080: MV12 and MV17 on the local screen.
TEST(UsersRecord, BadRecordOrMissingFileIsReported) {
  struct Case {
    const char* what;
    int user_record;
    bool remove_users;
    const char* cause;
  };
  // An empty cause means that no particular cause line is checked; the line number and the two
  // messages after it are checked for every case.
  const Case cases[] = {
      {"record past the end", 4, false, ""},
      {"record 0", 0, false, ""},
      {"negative record", -1, false, ""},
      {"no USERS file", 2, true, "MV02: File not found"},
  };
  for (const Case& c : cases) {
    BoardRig rig;
    rig.board.drop.user_record = c.user_record;
    rig.prepare();
    // Removed after prepare() has written the board, so that opening USERS is the step that fails.
    if (c.remove_users) std::filesystem::remove(rig.machine.dir.file("USERS"));
    rig.s.PROGNAME_S = "KravMsgs";
    EXPECT_EQ(rig.read_both(), 0) << c.what;
    std::string screen = rig.screen();
    if (*c.cause) {
      EXPECT_TRUE(shows(screen, c.cause)) << c.what << "\n" << screen;
    }
    EXPECT_TRUE(shows(screen, "in line  60080")) << c.what << "\n" << screen;
    EXPECT_TRUE(shows(screen, "MV12: Initialization Error in INITIALIZE SUB")) << c.what;
    EXPECT_TRUE(shows(screen, "MV17: Error in USERS file.")) << c.what;
    EXPECT_TRUE(shows(rig.machine.dir.read("MORVANE.ERR"), "At Line  60080")) << c.what;
  }
}

// On a network board the USERS file is opened with sharing allowed and lock
// conflicts are retried; ERRMODE stays 70 for the rest of start-up.
TEST(UsersRecord, NetworkBoardOpensSharedAndRetriesLockConflicts) {
  BoardRig rig;
  rig.board.data.item(90) = "-1";
  rig.prepare();
  rig.files.clear_events();
  rig.files.fail(morvane::testing::FileOperation::Open, "USERS",
                 morvane::platform::failure::kPermissionDenied, 3);
  ASSERT_EQ(rig.read_both(), -1) << rig.screen();
  EXPECT_EQ(rig.files.count(morvane::testing::FileOperation::Open, "USERS"), 4);
  bool shared = false;
  for (const auto& event : rig.files.events()) {
    if (event.operation == morvane::testing::FileOperation::Open &&
        event.name.find("USERS") != Bytes::npos) {
      shared = event.request.sharing == morvane::platform::FileSharing::DenyNone &&
               event.request.access == morvane::platform::FileAccess::Read &&
               event.request.mode == morvane::platform::FileMode::Random &&
               event.request.record_length == 400;
    }
  }
  EXPECT_TRUE(shared);
  EXPECT_EQ(rig.s.NETWORK, 1);
  EXPECT_EQ(rig.s.ERRMODE, 70);
  EXPECT_EQ(rig.s.RETRIES, 3);
  EXPECT_EQ(rig.s.USERPW_S, "SECRET      ");
}

TEST(UsersRecord, SingleNodeBoardOpensWithoutSharing) {
  BoardRig rig;
  rig.prepare();
  rig.files.clear_events();
  ASSERT_EQ(rig.read_both(), -1) << rig.screen();
  for (const auto& event : rig.files.events()) {
    if (event.operation == morvane::testing::FileOperation::Open &&
        event.name.find("USERS") != Bytes::npos) {
      EXPECT_EQ(event.request.sharing, morvane::platform::FileSharing::Compatibility);
    }
  }
  EXPECT_EQ(rig.s.ERRMODE, 0);
  EXPECT_FALSE(rig.files.wrote_to());
}

// Board files that are empty, all 0xFF or huge, through the whole start-up:
// a report on the local screen or a start-up that goes on, never a crash,
// and neither file written.
TEST(HostileBoardFiles, EmptyAllFFOrHugeEndInAReportOrAStart) {
  Bytes long_tail;
  for (int n = 0; n < 20000; ++n) long_tail += "A LINE PAST ITEM 150, NEVER READ\r\n";
  struct Case {
    const char* what;
    const char* file;
    std::function<Bytes(const Bytes& as_written)> bytes;
    const char* shown;  // nullptr: start-up goes on
  };
  const Case cases[] = {
      {"empty PCBOARD.DAT", "PCBOARD.DAT", [](const Bytes&) { return Bytes(); },
       "MV14: Error in PCBOARD.DAT file."},
      {"PCBOARD.DAT all 0xFF", "PCBOARD.DAT", [](const Bytes&) { return Bytes(4096, '\xFF'); },
       "MV14: Error in PCBOARD.DAT file."},
      {"PCBOARD.DAT one line of 1 MB", "PCBOARD.DAT",
       [](const Bytes&) { return "14." + Bytes(1 << 20, 'x'); },
       "MV14: Error in PCBOARD.DAT file."},
      {"PCBOARD.DAT with 700 KB after item 150", "PCBOARD.DAT",
       [&](const Bytes& written) { return written + long_tail; }, nullptr},
      {"empty USERS", "USERS", [](const Bytes&) { return Bytes(); }, "MV17: Error in USERS file."},
      {"USERS all 0xFF", "USERS", [](const Bytes&) { return Bytes(800, '\xFF'); }, nullptr},
      {"USERS of 10000 records", "USERS",
       [](const Bytes& written) { return written + Bytes(400 * 10000, ' '); }, nullptr},
  };
  for (const Case& c : cases) {
    StartupRig rig;
    rig.write_board();
    const Bytes bytes = c.bytes(rig.machine.dir.read(c.file));
    rig.machine.dir.write(c.file, bytes);
    auto before = morvane::testing_support::folder_snapshot(rig.machine.dir);
    EXPECT_EQ(rig.initialize(), c.shown ? 0 : -1) << c.what << "\n" << rig.screen();
    if (c.shown) {
      EXPECT_TRUE(shows(rig.screen(), c.shown)) << c.what << "\n" << rig.screen();
    }
    EXPECT_EQ(rig.machine.dir.read(c.file), bytes) << c.what;
    auto after = morvane::testing_support::folder_snapshot(rig.machine.dir);
    after.erase("MORVANE.ERR");
    EXPECT_EQ(after, before) << c.what;
  }
}

// USERS cut at every length up to the end of the caller's record (record 2):
// until a byte of record 2 is there, the record is missing and reported; a
// record cut short reads with the missing bytes as NUL.
TEST(HostileBoardFiles, UsersCutAtEveryLength) {
  const Bytes whole = morvane::tools::users_file(morvane::tools::sample_users());
  for (std::size_t length = 0; length <= 2 * morvane::toolkit::kUsersRecordLength; ++length) {
    StartupRig rig;
    rig.write_board();
    rig.machine.dir.write("USERS", whole.substr(0, length));
    const bool record_there =
        length > static_cast<std::size_t>(morvane::toolkit::kUsersRecordLength);
    ASSERT_EQ(rig.initialize(), record_there ? -1 : 0) << length << "\n" << rig.screen();
    if (!record_there) {
      EXPECT_TRUE(shows(rig.screen(), "MV17: Error in USERS file.")) << length;
    }
    EXPECT_EQ(rig.machine.dir.read("USERS"), whole.substr(0, length)) << length;
  }
}

// PCBOARD.DAT cut at the end and in the middle of every line: fewer than 150
// items is reported; a cut in line 150 or later leaves start-up going.
TEST(HostileBoardFiles, BoardDataCutInEveryLine) {
  morvane::tools::BoardData data;
  data.item(29) = "USERS";  // beside PCBOARD.DAT, in the rig's folder
  const Bytes whole = data.encode();
  std::vector<std::size_t> cuts;
  std::size_t line_start = 0;
  int line = 1;
  std::size_t item_150_start = 0;
  for (std::size_t end = whole.find("\r\n"); end != Bytes::npos;
       end = whole.find("\r\n", end + 2)) {
    if (line++ == 150) item_150_start = line_start;
    cuts.push_back(line_start + (end - line_start) / 2);
    cuts.push_back(end);
    line_start = end + 2;
  }
  for (std::size_t cut : cuts) {
    StartupRig rig;
    rig.write_board();
    rig.machine.dir.write("PCBOARD.DAT", whole.substr(0, cut));
    const bool all_items = cut > item_150_start;
    ASSERT_EQ(rig.initialize(), all_items ? -1 : 0) << cut << "\n" << rig.screen();
    if (!all_items) {
      EXPECT_TRUE(shows(rig.screen(), "MV14: Error in PCBOARD.DAT file.")) << cut;
    }
  }
}

}  // namespace
