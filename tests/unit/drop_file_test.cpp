// PCBOARD.SYS: the field map, the reading and its derived values, the event
// rule, and the byte-exact write-back.
#include "morvane/toolkit/drop_file.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "morvane/platform/failure.h"
#include "morvane/testing/fake_files.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/startup.h"
#include "tests/support/test_board.h"

namespace {

using morvane::Bytes;
using morvane::testing_support::StartupRig;
using morvane::toolkit::kSysFields;
using morvane::tools::DropFile;

// A rig whose session has just reached the PCBOARD.SYS step: start values,
// the clock read at `time`, PCBSYS_S naming the folder's drop file.
struct DropRig : StartupRig {
  // Builds the state in order: the board files go to disk before anything reads them, and the
  // clock is set before CLOCK_READ takes the time into the session. The default time, 10:00:00,
  // suits tests that do not care about the event.
  explicit DropRig(const DropFile& drop,
                   morvane::platform::LocalTime time = {2026, 12, 22, 10, 0, 0, 0}) {
    board.drop = drop;
    write_board();
    machine.clock.set(time);
    morvane::toolkit::CLOCK_READ(s);
    morvane::toolkit::set_start_values(s);
    // These assignments come after set_start_values, so the start values cannot replace them.
    s.PROGB_S = "KRAVMSGS.";
    s.PCBSYS_S = machine.dir.file("PCBOARD.SYS");
    // The reading puts these two names in place of the stored ones when the user record is 1; see
    // the "user record 1" case in DerivedValues.
    s.SYSOPFIRST_S = "Sam";
    s.SYSOPLAST_S = "Sysop";
    // The write-back depends on this flag: with SYSREAD at 0 it touches no file at all.
    s.SYSREAD = 1;
  }
  void read() { morvane::toolkit::read_drop_file(s); }
  // Runs the write-back, which must return.
  void write_back() { morvane::toolkit::write_back_drop_file(s); }
  // Fetches the bytes from the folder on each call, so a test sees the file as the last write left
  // it.
  Bytes file() const { return machine.dir.read("PCBOARD.SYS"); }
};

// Keeps overwriting the pointer while it walks the log, so the latest open wins, such as the one
// that succeeded after failed tries. The reference points into the log: use it before the events
// are cleared or more are added. With no open logged it throws, which fails the test instead of
// handing back a null.
const morvane::testing::FileEvent& last_open(const morvane::testing::FaultyFileSystem& files) {
  const morvane::testing::FileEvent* found = nullptr;
  for (const auto& event : files.events())
    if (event.operation == morvane::testing::FileOperation::Open) found = &event;
  if (found == nullptr) throw std::runtime_error("no file was opened");
  return *found;
}

TEST(DropFileMap, ThirtyFourFieldsLaidEndToEndOver128Bytes) {
  // Running sum of the widths so far. Each field must start exactly there, so a gap or an overlap
  // shows up at the first field after it.
  int offset = 0;
  for (std::size_t n = 0; n < kSysFields.size(); ++n) {
    EXPECT_EQ(kSysFields[n].offset, offset) << "field " << n + 1;
    // The last field is left out of the sum: its width of -1 is a marker, and adding it would turn
    // the total of 128 into 127.
    if (n + 1 < kSysFields.size()) {
      EXPECT_GT(kSysFields[n].width, 0) << "field " << n + 1;
      offset += kSysFields[n].width;
    }
  }
  EXPECT_EQ(offset, 128);
  EXPECT_EQ(kSysFields.back().width, -1);  // the extension, to the end of the record
  // Field numbers count from 1, so index 0 is field 1. The four kept fields are the display, page
  // bell, alarm and sysop flag; the printer switch, field 2, is not among them.
  std::set<int> kept;
  for (std::size_t n = 0; n < kSysFields.size(); ++n)
    if (kSysFields[n].kept_from_session) kept.insert(static_cast<int>(n + 1));
  EXPECT_EQ(kept, (std::set<int>{1, 3, 4, 5}));
}

// Every field with a value of its own: each session variable gets the
// bytes the board writer put at that field's place.
TEST(DropFileRead, EveryFieldReachesItsSessionVariable) {
  DropFile drop;
  drop.display = "-1";
  drop.printer = "-1";
  drop.page_bell = "-1";
  drop.alarm = "-1";
  drop.sysop_flag = "S";
  drop.error_corrected = "-1";
  drop.graphics = "N";
  drop.node_chat = "C";
  drop.port_speed = "19200";
  drop.connect = "9600 ";
  // 517 is 2 * 256 + 5, so its two bytes differ and a swapped byte order would be noticed below.
  drop.user_record = 517;
  drop.first_name = "  ALICE";
  drop.password = "PW";
  drop.logon_minute = 601;
  drop.minutes_used = 12;
  drop.logon_time = "10:01";
  drop.minutes_allowed = 90;
  drop.kbytes_allowed = 2048;
  drop.conference = 5;
  drop.conferences_joined = "\x05\x01\x02\x03\x04";
  drop.conferences_scanned = "\x06\x07\x08\x09\x0A";
  drop.add_minutes = 3;
  drop.chat_minutes = 4;
  drop.language = "FR";
  drop.full_name = "ALICE LIDDELL";
  drop.minutes_left = 45;
  drop.node = 3;
  drop.event_time = "22:30";
  drop.event_active = " 0";
  drop.slide_event = "-1";
  drop.message_number = "\x01\x02\x03\x04";
  drop.comm_port = "2";
  drop.reserved = "RR";
  drop.extension = "EXTENSION BYTES\r\n";
  DropRig rig(drop);
  rig.read();
  const Bytes record = drop.encode();
  // The fixed 128 bytes plus the 17 of the extension give 145; SYSLEN counts both.
  EXPECT_EQ(rig.s.SYSLEN, static_cast<int>(record.size()));

  // Fields the reading keeps exactly as stored.
  const std::set<int> transformed = {10, 12, 19, 25};  // trimmed, split or made decimal
  for (std::size_t n = 0; n < kSysFields.size(); ++n) {
    // These four (connect, first name, conference, full name) are compared by their own values
    // further down.
    if (transformed.count(static_cast<int>(n + 1))) continue;
    const auto& f = kSysFields[n];
    // A negative width becomes npos, which makes substr run to the end of the record, as the
    // extension needs.
    std::size_t width = f.width < 0 ? Bytes::npos : static_cast<std::size_t>(f.width);
    // The map holds a pointer to a session member for each field, so this one line checks them all
    // against the raw bytes.
    EXPECT_EQ(rig.s.*f.variable, record.substr(static_cast<std::size_t>(f.offset), width))
        << "field " << n + 1;
  }
  // The connect field ends up in two variables: CONNECT_S without its blanks and CONNECTSPEED_S
  // with the trailing blank still there.
  EXPECT_EQ(rig.s.CONNECT_S, "9600");
  EXPECT_EQ(rig.s.CONNECTSPEED_S, "9600 ");
  EXPECT_EQ(rig.s.DTESPEED_S, "19200");
  // The first name loses its leading blanks but keeps its capitals, while the full name is put in
  // mixed case and supplies the last name.
  EXPECT_EQ(rig.s.FIRSTNAME_S, "ALICE");
  EXPECT_EQ(rig.s.FULLNAME_S, "Alice Liddell");
  EXPECT_EQ(rig.s.LASTNAME_S, "Liddell");
  // The conference is stored as a number and turned into decimal text here, whereas NODECHR_S
  // below keeps the node as its raw byte.
  EXPECT_EQ(rig.s.CONF_S, "5");
  EXPECT_EQ(rig.s.NODECHR_S, "\x03");
  EXPECT_EQ(rig.s.NODE, 3);
  EXPECT_EQ(rig.s.TIMEON_S, "10:01");
  // Low byte first: 0x05, then 0x02, for 517.
  EXPECT_EQ(rig.s.USERREC_S, morvane::Bytes("\x05\x02", 2));
  EXPECT_EQ(rig.s.SYSEXTRA_S, "EXTENSION BYTES\r\n");
  EXPECT_EQ(rig.s.BELLTAG_S, "(B)");
  EXPECT_EQ(rig.s.ALARMTAG_S, "(A)");
  // Port 2 has its registers from 0x2F8 on the PC: modem control is at offset 4 and modem status
  // at offset 6.
  EXPECT_EQ(rig.s.MCRPORT, 0x2FC);
  EXPECT_EQ(rig.s.MSRPORT, 0x2FE);
  EXPECT_EQ(rig.s.LOCALMODE, 0);
  // The file counts minutes, the session seconds. The event is not active in this record, so
  // nothing shortens the 2700 seconds.
  EXPECT_EQ(rig.s.TIMELEFT, 45 * 60);
  EXPECT_FALSE(rig.s.state().channel2);
}

TEST(DropFileRead, DerivedValues) {
  // Each case alters the sample record through arrange and looks at the session through check. The
  // lambdas capture nothing, which is what lets them convert to plain function pointers.
  struct Case {
    const char* what;
    void (*arrange)(DropFile&);
    void (*check)(const morvane::toolkit::Session&);
  };
  const Case cases[] = {
      {"node 7", [](DropFile& d) { d.node = 7; },
       [](const morvane::toolkit::Session& s) {
         // NODE_S is padded with a blank to two places but never cut, so node 200 keeps three
         // digits; NODENUM_S carries no padding.
         EXPECT_EQ(s.NODE_S, "7 ");
         EXPECT_EQ(s.NODENUM_S, "7");
       }},
      {"node 12", [](DropFile& d) { d.node = 12; },
       [](const morvane::toolkit::Session& s) {
         EXPECT_EQ(s.NODE_S, "12");
         EXPECT_EQ(s.NODENUM_S, "12");
       }},
      {"node 200", [](DropFile& d) { d.node = 200; },
       [](const morvane::toolkit::Session& s) { EXPECT_EQ(s.NODE_S, "200"); }},
      {"graphics Y", [](DropFile& d) { d.graphics = "Y"; },
       [](const morvane::toolkit::Session& s) {
         EXPECT_EQ(s.GRAPHICS, 1);
         EXPECT_EQ(s.GRTAG_S, "(GR)");
         // The ANSI sequence for reset, bold and cyan. Without graphics the variable is empty, so
         // putting it into a line adds nothing.
         EXPECT_EQ(s.GRCYAN_S, "\x1b[0;1;36m");
         EXPECT_EQ(s.state().data_bits, 8);
       }},
      {"graphics N", [](DropFile& d) { d.graphics = "N"; },
       [](const morvane::toolkit::Session& s) {
         EXPECT_EQ(s.GRAPHICS, 0);
         EXPECT_EQ(s.GRTAG_S, "(NG)");
         EXPECT_EQ(s.GRCYAN_S, "");
         EXPECT_EQ(s.state().data_bits, 8);
       }},
      {"graphics 7", [](DropFile& d) { d.graphics = "7"; },
       [](const morvane::toolkit::Session& s) {
         EXPECT_EQ(s.GRAPHICS, 0);
         EXPECT_EQ(s.GRTAG_S, "(NG)");
         // "7" turns graphics off just as "N" does, but is the one value here that also brings the
         // data bits down to 7.
         EXPECT_EQ(s.state().data_bits, 7);
       }},
      {"graphics unknown", [](DropFile& d) { d.graphics = "Q"; },
       [](const morvane::toolkit::Session& s) {
         // A letter the reading does not know is treated like "N".
         EXPECT_EQ(s.GRAPHICS, 0);
         EXPECT_EQ(s.GRTAG_S, "(NG)");
         EXPECT_EQ(s.state().data_bits, 8);
       }},
      {"display on", [](DropFile& d) { d.display = "-1"; },
       [](const morvane::toolkit::Session& s) { EXPECT_EQ(s.SCREENON, 1); }},
      {"display off", [](DropFile& d) { d.display = " 0"; },
       [](const morvane::toolkit::Session& s) { EXPECT_EQ(s.SCREENON, 0); }},
      {"display other", [](DropFile& d) { d.display = "1-"; },
       [](const morvane::toolkit::Session& s) { EXPECT_EQ(s.SCREENON, 0); }},
      {"switches off", [](DropFile& d) { d.page_bell = d.alarm = " 0"; },
       [](const morvane::toolkit::Session& s) {
         // Three blanks, as wide as "(B)" and "(A)", so text after the tags stays in its column.
         EXPECT_EQ(s.BELLTAG_S, "   ");
         EXPECT_EQ(s.ALARMTAG_S, "   ");
       }},
      {"comm port 1", [](DropFile& d) { d.comm_port = "1"; },
       [](const morvane::toolkit::Session& s) {
         EXPECT_EQ(s.MCRPORT, 0x3FC);
         EXPECT_EQ(s.MSRPORT, 0x3FE);
       }},
      {"comm port 0", [](DropFile& d) { d.comm_port = "0"; },
       [](const morvane::toolkit::Session& s) {
         // With no serial port there are no register addresses, and both stay 0.
         EXPECT_EQ(s.MCRPORT, 0);
         EXPECT_EQ(s.MSRPORT, 0);
       }},
      {"local", [](DropFile& d) { d.connect = "Local"; },
       [](const morvane::toolkit::Session& s) {
         EXPECT_EQ(s.LOCALMODE, 1);
         EXPECT_EQ(s.LOCALUSER, 1);
       }},
      {"connect 2400", [](DropFile& d) { d.connect = " 2400"; },
       [](const morvane::toolkit::Session& s) {
         EXPECT_EQ(s.LOCALMODE, 0);
         EXPECT_EQ(s.CONNECT_S, "2400");
       }},
      {"conference 255", [](DropFile& d) { d.conference = 255; },
       [](const morvane::toolkit::Session& s) { EXPECT_EQ(s.CONF_S, "255"); }},
      {"user record 1",
       [](DropFile& d) {
         // Record 1 marks the sysop: the stored "BOSS" must give way to the names the rig set.
         d.user_record = 1;
         d.first_name = "BOSS";
       },
       [](const morvane::toolkit::Session& s) {
         EXPECT_EQ(s.SYSOPUSER, 1);
         EXPECT_EQ(s.FIRSTNAME_S, "Sam");
         EXPECT_EQ(s.LASTNAME_S, "Sysop");
       }},
      {"minutes left negative", [](DropFile& d) { d.minutes_left = -3; },
       [](const morvane::toolkit::Session& s) { EXPECT_EQ(s.TIMELEFT, -180); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFile drop = morvane::tools::sample_drop_file();
    c.arrange(drop);
    // A new rig for each case, since the reading changes the session and one case must not leak
    // into the next.
    DropRig rig(drop);
    rig.read();
    c.check(rig.s);
  }
}

// The event two minutes ahead cuts the time left, across midnight; with an
// event pending the caller keeps at least one minute.
TEST(DropFileRead, EventRule) {
  // The limit is the event time less 120 seconds, less the clock, plus 86400 if that is negative;
  // the smaller of it and the minutes left wins. At 10:00 with an event at 11:00: 39600 - 120 -
  // 36000 = 3480 seconds. At 23:00 with one at 00:01: 60 - 120 - 82800 + 86400 = 3540.
  struct Case {
    int hour, minute, second;  // the clock
    Bytes event_time, event_active, slide_event;
    int minutes_left;
    // In seconds, unlike minutes_left.
    double time_left;
  };
  const Case cases[] = {
      {23, 0, 0, "00:01", "-1", " 0", 120, 3540},  // E = -60: across midnight
      {23, 0, 0, "23:01", "-1", " 0", 120, 7200},  // within two minutes: a day away
      {23, 0, 0, "23:01", "-1", " 0", 1500, 86340}, {10, 0, 0, "11:00", "-1", " 0", 120, 3480},
      {10, 0, 0, "11:00", "-1", " 0", 30, 1800},   // shorter already
      {10, 0, 0, "11:00", "-1", " 0", 0, 60},      // the one-minute floor
      {10, 0, 0, "11:00", " 0", " 0", 0, 0},       // no event: no floor
      {10, 0, 0, "11:00", "-1", "-1", 120, 7200},  // a sliding event does not cut
      {10, 0, 0, "11:00", " 0", " 0", 120, 7200},   {10, 50, 0, "11:00", "-1", " 0", 120, 480},
      {10, 57, 30, "11:00", "-1", " 0", 120, 60},   // cut to 30 seconds, then the floor
      {0, 0, 0, "00:00", "-1", " 0", 2000, 86280},  // E = -120
  };
  for (const Case& c : cases) {
    DropFile drop = morvane::tools::sample_drop_file();
    drop.event_time = c.event_time;
    drop.event_active = c.event_active;
    drop.slide_event = c.slide_event;
    drop.minutes_left = c.minutes_left;
    // The case's time goes in through the constructor, because the clock has to stand right before
    // the drop file is read.
    DropRig rig(drop, {2026, 12, 22, c.hour, c.minute, c.second, 0});
    rig.read();
    EXPECT_EQ(rig.s.TIMELEFT, c.time_left)
        << c.hour << ":" << c.minute << ":" << c.second << " event " << c.event_time << " "
        << c.event_active << "/" << c.slide_event << " left " << c.minutes_left;
  }
}

TEST(DropFileWriteBack, UnchangedSessionWritesTheSameBytes) {
  // No extension, one byte and 300 bytes give files of 128, 129 and 428 bytes, so the last is
  // longer than several 128-byte records.
  for (Bytes extension : {Bytes(), Bytes("X"), Bytes(300, '\x7F')}) {
    DropFile drop = morvane::tools::sample_drop_file();
    drop.extension = extension;
    DropRig rig(drop);
    rig.read();
    rig.write_back();
    EXPECT_EQ(rig.file(), drop.encode()) << extension.size();
    EXPECT_EQ(rig.file().size(), 128 + extension.size());
    EXPECT_FALSE(rig.s.state().channel2);
  }
}

// What another program changed meanwhile survives; the sysop's switches and
// the chat minutes come from the session.
TEST(DropFileWriteBack, KeepsWhatOthersChangedExceptTheSysopSwitches) {
  DropFile drop = morvane::tools::sample_drop_file();
  drop.extension = "OLD EXTENSION";
  DropRig rig(drop);
  rig.read();

  // Stands for the file as another program leaves it between this session's reading and its
  // write-back.
  DropFile meanwhile = drop;
  meanwhile.minutes_used = 17;
  meanwhile.display = " 0";  // overwritten by the session
  meanwhile.connect = " 1200";
  meanwhile.first_name = "  NEWNAME";
  meanwhile.conference = 9;
  meanwhile.extension = "NEW EXTENSION";
  // Must come after read() and before write_back(): the session now holds older values than the
  // disk, and the write-back has to tell which of them may win.
  rig.machine.dir.write("PCBOARD.SYS", meanwhile.encode());

  rig.s.DISPLAY_S = "-1";
  rig.s.PAGEBELL_S = "-1";
  rig.s.ALARM_S = "-1";
  rig.s.SYSOPFLAG_S = "X";
  rig.s.CHATSECS = 150;  // 2 whole minutes of chat
  rig.write_back();

  // Starting from the newer file demands that the changed connect text, first name and conference
  // survive, although the session has read its own older values for them.
  DropFile expected = meanwhile;
  expected.display = "-1";
  expected.page_bell = "-1";
  expected.alarm = "-1";
  expected.sysop_flag = "X";
  // The sample holds 0 chat minutes, so the total is just the 2 whole minutes in 150 seconds.
  expected.chat_minutes = 2;
  // The session's record length is kept: the longer new extension is cut.
  Bytes want = expected.encode().substr(0, drop.encode().size());
  EXPECT_EQ(rig.file().substr(0, want.size()), want);
  EXPECT_EQ(rig.file().size(), expected.encode().size());  // bytes past SYSLEN untouched
  EXPECT_EQ(rig.file().substr(want.size()), expected.encode().substr(want.size()));
}

TEST(DropFileWriteBack, ChatMinutesGrowByThisRunsChat) {
  struct Case {
    // Empty means that the record holds blanks instead of a number.
    std::optional<int> stored;
    double chat_seconds;
    int written;
  };
  // The new value is the stored minutes plus the seconds divided by 60 and rounded down: 5 and 90
  // seconds give 6, 1000 and 3600 seconds give 1060. The last needs both bytes of the field.
  const Case cases[] = {
      {std::nullopt, 0, 0},   // two blanks become the integer image of 0
      {std::nullopt, 59, 0},  // whole minutes, rounded down
      {std::nullopt, 61, 1}, {5, 90, 6}, {0, 0, 0}, {1000, 3600, 1060},
  };
  for (const Case& c : cases) {
    DropFile drop = morvane::tools::sample_drop_file();
    drop.chat_minutes = c.stored;
    DropRig rig(drop);
    rig.read();
    rig.s.CHATSECS = c.chat_seconds;
    rig.write_back();
    // Only the chat minutes differ from the record read, so the comparison also catches a stray
    // change anywhere else in the file.
    DropFile expected = drop;
    expected.chat_minutes = c.written;
    EXPECT_EQ(rig.file(), expected.encode()) << c.stored.value_or(-1) << " + " << c.chat_seconds;
    // After the write-back CHATSECS holds the written total in minutes, no longer this run's
    // seconds.
    EXPECT_EQ(rig.s.CHATSECS, c.written);
  }
}

TEST(DropFileWriteBack, NothingWhenTheDropFileWasNeverKnown) {
  DropRig rig(morvane::tools::sample_drop_file());
  rig.s.SYSREAD = 0;
  // Drops what the setup may have logged, so that an empty log speaks for the write-back alone.
  rig.files.clear_events();
  rig.write_back();
  EXPECT_TRUE(rig.files.events().empty());
}

TEST(DropFileWriteBack, NetworkBoardOpensSharedAndRetriesLockConflicts) {
  DropRig rig(morvane::tools::sample_drop_file());
  rig.read();
  rig.s.NETWORK = 1;
  // One minute of chat makes the written file differ from the one on disk, so the byte comparison
  // below proves that the write took place after the retries.
  rig.s.CHATSECS = 60;
  rig.files.clear_events();
  // The first three opens of the file are refused and the next goes through, hence the count of 4
  // below.
  rig.files.fail(morvane::testing::FileOperation::Open, "PCBOARD.SYS",
                 morvane::platform::failure::kPermissionDenied, 3);
  rig.write_back();
  EXPECT_EQ(rig.files.count(morvane::testing::FileOperation::Open, "PCBOARD.SYS"), 4);
  // The last open is the one that succeeded; it must still ask for the shared mode after the
  // refusals.
  const morvane::testing::FileEvent& open = last_open(rig.files);
  EXPECT_EQ(open.request.sharing, morvane::platform::FileSharing::DenyNone);
  EXPECT_EQ(open.request.access, morvane::platform::FileAccess::ReadWrite);
  EXPECT_EQ(open.request.mode, morvane::platform::FileMode::Random);
  EXPECT_EQ(open.request.record_length, 128);
  DropFile expected = morvane::tools::sample_drop_file();
  expected.chat_minutes = 1;
  EXPECT_EQ(rig.file(), expected.encode());
  // The error mode used while retrying must not stay behind in the session.
  EXPECT_EQ(rig.s.ERRMODE, 0);
}

TEST(DropFileWriteBack, SingleNodeBoardOpensWithoutSharing) {
  DropRig rig(morvane::tools::sample_drop_file());
  rig.read();
  rig.files.clear_events();
  rig.write_back();
  // Stops the test here if nothing was logged, because front() on an empty log is undefined.
  ASSERT_FALSE(rig.files.events().empty());
  // The open has to be the first file operation of the write-back, with nothing tried on the file
  // before it.
  const auto& open = rig.files.events().front();
  EXPECT_EQ(open.operation, morvane::testing::FileOperation::Open);
  EXPECT_EQ(open.request.sharing, morvane::platform::FileSharing::Compatibility);
  EXPECT_EQ(open.request.access, morvane::platform::FileAccess::ReadWrite);
}

TEST(DropFileRead, OpensReadOnlyWithoutSharing) {
  DropRig rig(morvane::tools::sample_drop_file());
  rig.files.clear_events();
  rig.read();
  // Without this flag the test would pass even if the reading never opened the record, since the
  // checks sit inside the loop.
  bool saw_record_open = false;
  for (const auto& event : rig.files.events()) {
    if (event.operation != morvane::testing::FileOperation::Open) continue;
    EXPECT_FALSE(event.request.access == morvane::platform::FileAccess::ReadWrite);
    // The reading may open files in other modes too; the random-access open is the one whose
    // sharing and record length matter here.
    if (event.request.mode == morvane::platform::FileMode::Random) {
      saw_record_open = true;
      EXPECT_EQ(event.request.access, morvane::platform::FileAccess::Read);
      EXPECT_EQ(event.request.sharing, morvane::platform::FileSharing::Compatibility);
      EXPECT_EQ(event.request.record_length, 128);
    }
  }
  EXPECT_TRUE(saw_record_open);
  EXPECT_FALSE(rig.files.wrote_to());
}

}  // namespace
