// The closing sequence and the exit: the farewell the caller sees, the error
// log, the line released with DTR up, the node-lock file removed.
#include "morvane/toolkit/closing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "morvane/platform/failure.h"
#include "morvane/platform/files/files.h"
#include "morvane/testing/fake_files.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/labels.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_board.h"
#include "tests/support/text_checks.h"

namespace {

using morvane::testing::exit_code_of;
using morvane::testing::FakeMachine;
using morvane::toolkit::Session;

// Wraps colour parameters in an ANSI sequence: seq("0;1;32;40") gives ESC [0;1;32;40m, which is
// reset, bold, green on black. The leading 0 clears what was set before, so the order of the calls
// in an expected string is the order of the bytes on the line.
std::string seq(const std::string& body) {
  return "\x1b[" + body + "m";
}

using morvane::testing_support::count_of;

// machine must stay declared before s: members are built in order of declaration, and the session
// is constructed from machine.pc. Tests that need a local caller or a second run build their own
// pair in the same order.
struct ClosingTest : ::testing::Test {
  morvane::testing::FakeMachine machine;
  Session s{machine.pc};
  // The byte comparison in FarewellBytesOnTheLine rests on this start: its expected stream opens
  // with a line end and blanks, with no colour sequence before them.
  void SetUp() override {
    morvane::testing_support::fill_session(s, machine);
    morvane::testing_support::default_look_sent(s);
  }
  // DOOR_CLOSE ends the run instead of returning, so it is called through exit_code_of, which
  // hands back the exit code and lets the test go on to look at the machine.
  int close() {
    return morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(s); });
  }
};

TEST_F(ClosingTest, FarewellBytesOnTheLine) {
  EXPECT_EQ(close(), 0);
  // The first line has 20 + 8 + 2 = 30 visible characters and starts at column 25, hence the 24
  // blanks. The three dots are red, green and yellow. The last sequence, 0;37;40, has no bold: the
  // caller is left in plain white on black before the final line end.
  std::string expected = "\r\n" + std::string(24, ' ') + seq("0;1;32;40") + "Thank you for using " +
                         seq("0;1;37;40") + "KravMsgs" + seq("0;1;32;40") + " !\r\n" +
                         seq("0;1;33;40") + "\r\n" + "Closing " + seq("0;1;37;40") + "KravMsgs" +
                         seq("0;1;31;40") + " DOOR " + seq("0;1;33;40") + "please wait, " +
                         seq("0;1;36;40") + "John" + seq("0;1;31;40") + " ." + seq("0;1;32;40") +
                         " ." + seq("0;1;33;40") + " ." + seq("0;1;35;40") + " Click !\r\n" +
                         seq("0;1;32;40") + "Returning to " + seq("0;1;37;40") + "The Test Board" +
                         seq("0;1;32;40") + ".  Please wait while " + seq("0;1;31;40") + "PCBoard" +
                         seq("0;1;32;40") + " reloads . . .\r\n" + seq("0;37;40") + "\r\n";
  EXPECT_EQ(machine.line.sent(), expected);
  // The dots came one per clock second, sleeping in between.
  EXPECT_EQ(machine.wait.waits(), 3);
}

TEST_F(ClosingTest, LocalScreenShowsTheFarewellFromColumn25) {
  close();
  EXPECT_EQ(morvane::testing_support::screen_text(machine.screen),
            "\n" + std::string(24, ' ') +
                "Thank you for using KravMsgs !\n"
                "\n"
                "Closing KravMsgs DOOR please wait, John . . . Click !\n"
                "Returning to The Test Board.  Please wait while PCBoard reloads . . .");
  // The text ends on row 5. The line end after "reloads . . ." moves the cursor to row 6, and the
  // blank line sent after the last colour change moves it to row 7.
  EXPECT_EQ(machine.screen.cursor_row(), 7);
}

TEST_F(ClosingTest, ExitReleasesTheLineWithDtrUpAndLeavesNoLog) {
  EXPECT_EQ(close(), 0);
  EXPECT_FALSE(machine.line.is_open());
  EXPECT_EQ(machine.line.closes(), 1);
  // Modems commonly hang up when DTR drops, so the line is closed with DTR still raised to keep
  // the caller connected for the return to the board.
  EXPECT_TRUE(machine.line.modem_control() & morvane::platform::modem::kControlDtr);
  EXPECT_FALSE(machine.dir.exists("MORVANE.ERR"));
  EXPECT_EQ(s.ABORTED, 0);
}

TEST_F(ClosingTest, EmptyFirstNameLeavesTheDotsAfterTheWait) {
  s.FIRSTNAME_S.clear();
  close();
  // The two blanks after the comma are the one that ends "please wait, " and the one in front of
  // the first dot; the empty name adds nothing between them.
  EXPECT_EQ(machine.screen.row_text(4).substr(0, 49),
            "Closing KravMsgs DOOR please wait,  . . . Click !");
}

TEST_F(ClosingTest, DisplayNameOf58OrMoreGivesNoIndent) {
  // With 58 characters the line is 20 + 58 + 2 = 80 and fills the row, so no room is left to
  // indent. 59 and 61 go beyond it, where a start column worked out from the remaining room would
  // turn negative. Only the first 20 characters are compared, since the name may run past the
  // row's end.
  for (size_t length : {58u, 59u, 61u}) {
    morvane::testing::FakeMachine m;
    Session t{m.pc};
    morvane::testing_support::fill_session(t, m);
    t.PROGNAME_S = std::string(length, 'N');
    morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(t); });
    EXPECT_EQ(m.screen.row_text(2).substr(0, 20), "Thank you for using ") << length;
    EXPECT_EQ(t.TABCOL, 1);
  }
}

TEST_F(ClosingTest, AnimationEndsAcrossMidnight) {
  // One second before midnight the time of day falls back to 00:00:00 during the first dot. A wait
  // for a larger time than the last one seen would not end here. The day checked below proves that
  // midnight was really crossed.
  machine.clock.set({2026, 12, 22, 23, 59, 59, 0});
  EXPECT_EQ(close(), 0);
  EXPECT_EQ(machine.wait.waits(), 3);
  EXPECT_EQ(machine.clock.now().day, 23);
}

TEST_F(ClosingTest, LocalCallerSeesEverythingOnTheConsoleOnly) {
  morvane::testing::FakeMachine local;
  Session l{local.pc};
  morvane::testing_support::fill_session(l, local, {.local = true});
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(l); }), 0);
  EXPECT_TRUE(local.line.sent().empty());
  EXPECT_EQ(local.line.opens(), 0);
  EXPECT_NE(local.screen.text().find("Thank you for using KravMsgs !"), std::string::npos);
}

TEST_F(ClosingTest, HungUpCallerIsToldToTheSysopAtExit) {
  s.BBSNAME_S = "Board";
  machine.line.set_carrier(false);
  // DOOR_EXIT is called directly, without DOOR_CLOSE and its farewell. The exit code is still 0
  // for a lost carrier; ABORTED is what tells this end from a normal one.
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_EXIT(s); }), 0);
  EXPECT_NE(morvane::testing_support::screen_text(machine.screen)
                .find("Carrier Lost...... Returning to Board"),
            std::string::npos);
  EXPECT_EQ(morvane::testing_support::screen_text(machine.screen).find(" Carrier Lost"),
            std::string::npos);  // no leading blank
  EXPECT_TRUE(machine.line.sent().empty());
  EXPECT_EQ(s.ABORTED, 1);
}

TEST_F(ClosingTest, LocalCallerGetsNoCarrierNotice) {
  morvane::testing::FakeMachine local;
  Session l{local.pc};
  morvane::testing_support::fill_session(l, local, {.local = true});
  // The same dropped carrier brings the notice for a remote caller, so its absence here comes from
  // the caller being local.
  local.line.set_carrier(false);
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_EXIT(l); }), 0);
  EXPECT_EQ(local.screen.text().find("Carrier Lost"), std::string::npos);
}

TEST_F(ClosingTest, LogEntryLayout) {
  // The month, hour and minute have one digit, so the entry must show them padded: 03-14-1990 and
  // 09:05, without the seconds. The numbers 57 and 60170 have two blanks in front of them in the
  // expected text.
  machine.clock.set({1990, 3, 14, 9, 5, 30, 0});
  s.ERR = 57;
  s.ERL = morvane::toolkit::label::kOutPut;
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_EXIT(s); }), 0);
  EXPECT_EQ(machine.dir.read("MORVANE.ERR"),
            "KravMsgs MORVNE35 Sub Error  57 At Line  60170 ON 03-14-1990 AT 09:05\r\n");
  EXPECT_EQ(s.ABORTED, 1);
}

TEST_F(ClosingTest, MainModuleErrorAndAppending) {
  machine.dir.write("MORVANE.ERR", "earlier entry\r\n");
  // With the retry mode set and RETRIES at -1, the entry names the main module instead of
  // MORVNE35, and is written although its error and line numbers are both 0.
  s.ERRMODE = morvane::toolkit::error_mode::kRetryLocks;
  s.RETRIES = -1;
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_EXIT(s); }), 0);
  EXPECT_EQ(machine.dir.read("MORVANE.ERR"),
            "earlier entry\r\nKravMsgs Main Module Error  0 At Line  0 ON 12-22-2026 AT 10:00\r\n");
}

// A log that cannot take the entry: the run still ends, and the entry goes
// whole to standard error, after the reason.
TEST(ClosingLog, EntryThatCannotBeLoggedGoesToStandardError) {
  struct Case {
    const char* title;
    // Run on the machine's folder before the exit, to put something at the log's name that cannot
    // take the entry.
    std::function<void(const morvane::testing::TempDir&)> spoil;
    const char* reason;
  };
  const Case cases[] = {
      {"MORVANE.ERR is a folder",
       [](const morvane::testing::TempDir& dir) {
         // A folder of that name makes the opening itself fail, whatever rights the test runs
         // with.
         std::filesystem::create_directory(dir.path() / "MORVANE.ERR");
       },
       "MORVANE.ERR: Is a directory"},
      {"MORVANE.ERR on a full disk",
       [](const morvane::testing::TempDir& dir) {
         // /dev/full can be opened, but writing to it fails with "no space left". This case
         // therefore covers a failure that shows only after the log was opened.
         std::filesystem::create_symlink("/dev/full", dir.path() / "MORVANE.ERR");
       },
       "MORVANE.ERR: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing::FakeMachine machine;
    Session s{machine.pc};
    morvane::testing_support::fill_session(s, machine);
    c.spoil(machine.dir);
    s.ERR = 61;
    s.ERL = morvane::toolkit::label::kCloseWriteBack;
    EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_EXIT(s); }), 0);
    ASSERT_EQ(machine.process.standard_error.size(), 1u);
    EXPECT_EQ(machine.process.standard_error[0],
              std::string(c.reason) +
                  "; not logged: KravMsgs MORVNE35 Sub Error  61 At Line  60416 ON 12-22-2026 AT "
                  "10:00");
  }
}

TEST_F(ClosingTest, NodeLockFileIsRemovedOnlyWhenThisRunHoldsIt) {
  // The file is put in the folder directly and the state is not kLockHeld, so it counts as another
  // run's lock and must survive this exit.
  machine.dir.write("KRAVMSGS.NET", "12-22-2026\r\n10:00\r\n3 \r\n");
  s.NODESTATE = morvane::toolkit::node_state::kOneNodeAtATime;
  morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_EXIT(s); });
  EXPECT_TRUE(machine.dir.exists("KRAVMSGS.NET"));

  morvane::testing::FakeMachine other;
  Session t{other.pc};
  morvane::testing_support::fill_session(t, other);
  // Here the lock is taken through the session's own file layer, and kCreated confirms that no
  // earlier file was in the way. Together with kLockHeld below, this makes the run the holder.
  ASSERT_EQ(other.pc.files.claim("KRAVMSGS.NET", "12-22-2026\r\n10:00\r\n3 \r\n").outcome,
            morvane::platform::FileClaim::Outcome::kCreated);
  t.NODESTATE = morvane::toolkit::node_state::kLockHeld;
  morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_EXIT(t); });
  EXPECT_FALSE(other.dir.exists("KRAVMSGS.NET"));
}

// A failure in the exit's own steps (here: the node-lock file this run holds
// cannot be removed, its folder made read-only) is reported on the local
// screen, since the caller's line is already released; the farewell and the
// PCBOARD.SYS write-back are not run a second time, and the failure leaves
// one log entry.
TEST(ClosingExit, FailureInsideTheExitIsReportedLocallyWithoutASecondClosing) {
  for (bool local : {true, false}) {
    morvane::testing_support::StartupRig rig;
    if (!local) {
      rig.board.drop.connect = "2400";
      rig.board.drop.port_speed = "2400";
      rig.board.drop.comm_port = "1";
    }
    rig.write_board();
    ASSERT_EQ(rig.initialize(), -1) << rig.screen();
    // Set after the start-up, so that the exit tries to release a lock. The release is then made
    // to fail by the fake files, with no need to change rights on the disk.
    rig.s.NODESTATE = morvane::toolkit::node_state::kLockHeld;
    rig.files.fail(morvane::testing::FileOperation::Release, "KRAVMSGS.NET",
                   morvane::platform::failure::kPathFileAccess);
    // 3600 seconds are the 60 minutes looked for in PCBOARD.SYS at the end; a second write-back
    // adding them again would leave 120.
    rig.s.CHATSECS = 3600;
    EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(rig.s); }), 0)
        << local;

    std::string screen = morvane::testing_support::screen_text(rig.machine.screen);
    EXPECT_EQ(count_of(screen, "Thank you for using KravMsgs !"), 1u) << local << "\n" << screen;
    EXPECT_NE(screen.find("MV10: Path/File access error\n"
                          "Please notify SysOp: Pgm failure in KravMsgs\n"
                          "Error  75 in line  60420\n"),
              std::string::npos)
        << local << "\n"
        << screen;
    // Unlike a failure in the write-back, this one comes after the line was released, so the
    // message must not appear among the bytes sent.
    EXPECT_EQ(count_of(rig.machine.line.sent(), "MV10"), 0u) << local;
    std::string log = rig.machine.dir.read("MORVANE.ERR");
    // An entry ends with one line end, so counting line ends counts entries.
    EXPECT_EQ(count_of(log, "\r\n"), 1u) << log;
    EXPECT_NE(log.find("KravMsgs MORVNE35 Sub Error  75 At Line  60420 ON "), std::string::npos);
    // One write-back: the hour of chat is added once.
    EXPECT_EQ(rig.machine.dir.read("PCBOARD.SYS").substr(78, 2), morvane::tools::integer_image(60))
        << local;
  }
}

// Another program changes PCBOARD.SYS during the run: it deletes it, or cuts
// it short (to 50 bytes, or one byte short of its record). The write-back is
// a failure, reported and logged once, after one farewell; the board finds
// the file as the other program left it, never created anew or padded.
TEST(ClosingWriteBack, DropFileGoneOrCutShortIsReportedAndLeftAsTheOtherProgramLeftIt) {
  struct Case {
    const char* title;
    std::optional<std::size_t> kept;  // bytes left; none: the file deleted
    int number;
    const char* cause;
  };
  const Case cases[] = {
      {"deleted", std::nullopt, 53, "MV02: File not found"},
      {"cut to 50 bytes", 50, 62, "MV06: Input past end of file"},
      {"cut to 127 bytes", 127, 62, "MV06: Input past end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing_support::StartupRig rig;
    rig.board.drop.connect = "2400";
    rig.board.drop.port_speed = "2400";
    rig.board.drop.comm_port = "1";
    rig.write_board();
    ASSERT_EQ(rig.initialize(), -1) << rig.screen();
    // The file is changed only now because the start-up has to read it whole.
    const std::filesystem::path drop = rig.machine.dir.path() / "PCBOARD.SYS";
    if (c.kept) {
      std::filesystem::resize_file(drop, *c.kept);
    } else {
      std::filesystem::remove(drop);
    }
    // Read after the cut, so the later comparison notices both padding and a partial write.
    const std::string left = c.kept ? rig.machine.dir.read("PCBOARD.SYS") : "";

    EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(rig.s); }), 0);
    // Checked with ASSERT before the file is read: a deleted file must still be missing, which
    // rules out a write-back that creates it.
    ASSERT_EQ(std::filesystem::exists(drop), c.kept.has_value());
    if (c.kept) {
      EXPECT_EQ(rig.machine.dir.read("PCBOARD.SYS"), left) << "written back";
    }
    const std::string sent = rig.machine.line.sent();
    EXPECT_EQ(count_of(sent, "Thank you for using "), 1u);
    // The write-back runs while the line is still open, so the caller is sent the cause too. The
    // log gives the step as 60416, not the 60420 of the failed lock release.
    EXPECT_NE(sent.find(c.cause), std::string::npos) << sent;
    const std::string log = rig.machine.dir.read("MORVANE.ERR");
    EXPECT_EQ(count_of(log, "\r\n"), 1u) << log;
    EXPECT_NE(log.find("MORVNE35 Sub Error  " + std::to_string(c.number) + " At Line  60416 ON "),
              std::string::npos)
        << log;
  }
}

}  // namespace
