// The failure trap: repeats, skips and reports, and how the run ends.
#include "morvane/toolkit/failure_trap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/labels.h"
#include "tests/support/session_fixture.h"

namespace {

using morvane::testing::exit_code_of;
using morvane::testing::FakeMachine;
using morvane::toolkit::Session;

// Holds a fake machine and a session built on its pc. SetUp runs before the test body, so the
// values a test then puts into s (ERRMODE, USEPUT, SYSREAD) replace those from fill_session. A
// test makes an operation fail under run_step, then reads the outcome from the session, the
// screen, the port line, standard error and the log.
struct TrapTest : ::testing::Test {
  morvane::testing::FakeMachine machine;
  // Must stay below machine: members are built in the order of their declaration, and this one
  // takes machine.pc.
  Session s{machine.pc};
  void SetUp() override {
    morvane::testing_support::fill_session(s, machine);
    morvane::testing_support::default_look_sent(s);
  }
  // Runs an operation under the trap that fails `times` times with `number`.
  int run_failing(int number, int step_label, int times = 1000, bool* done = nullptr) {
    // Lives outside the inner lambda, so the count carries over from one repeat of the step to the
    // next.
    int failures = 0;
    return morvane::testing::exit_code_of([&] {
      bool result = morvane::toolkit::run_step(s, step_label, [&] {
        // The old value is compared: with times = 5, calls one to five throw and the sixth
        // succeeds. The default of 1000 is far above the 75 repeats the trap allows a lock
        // conflict, so such a failure does not clear by itself.
        if (failures++ < times) throw morvane::platform::Failure(number);
      });
      // Reached only when run_step returns. If the trap ends the run instead, the caller's
      // variable keeps its starting value.
      if (done) *done = result;
      // Gives the two outcomes different exit codes: -2 means that run_step came back, 0 in these
      // tests that the trap ended the run itself.
      throw morvane::platform::ProgramEnd{-2};  // returned to the caller
    });
  }
  std::string log() const { return machine.dir.read("MORVANE.ERR"); }
};

TEST_F(TrapTest, MissingFileIsSkippedUnderMode53) {
  s.ERRMODE = morvane::toolkit::error_mode::kSkipMissing;
  s.OUTTEXT_S = "pending";
  // Starts as true, so the later check for false proves that run_step returned and said the step
  // was not done.
  bool done = true;
  EXPECT_EQ(run_failing(53, morvane::toolkit::label::kShowFile, 1, &done), -2);
  EXPECT_FALSE(done);
  // The skip mode serves for one failure: the trap puts ERRMODE back to 1, drops the pending text
  // and clears ERR, and nothing is shown.
  EXPECT_EQ(s.ERRMODE, 1);
  EXPECT_TRUE(s.OUTTEXT_S.empty());
  EXPECT_EQ(s.ERR, 0);
  EXPECT_EQ(morvane::testing_support::screen_text(machine.screen), "");
}

TEST_F(TrapTest, LockConflictThatClearsIsRepeated) {
  s.ERRMODE = morvane::toolkit::error_mode::kRetryLocks;
  s.RETRIES = 0;
  bool done = false;
  // Five failures cost five retries and five waits; the sixth attempt succeeds, so run_step
  // returns true.
  EXPECT_EQ(run_failing(70, morvane::toolkit::label::kPortAndLock, 5, &done), -2);
  EXPECT_TRUE(done);
  EXPECT_EQ(s.RETRIES, 5);
  EXPECT_EQ(machine.wait.waits(), 5);  // a pause of one tenth each
}

TEST_F(TrapTest, LockConflictThatNeverClearsIsReportedLocallyAfter75Retries) {
  s.ERRMODE = morvane::toolkit::error_mode::kRetryLocks;
  s.RETRIES = 0;
  s.USEPUT = 1;
  int attempts = 0;
  // Written out instead of calling run_failing, because the failure needs a message text and the
  // attempts must be counted.
  int code = morvane::testing::exit_code_of([&] {
    morvane::toolkit::run_step(s, morvane::toolkit::label::kPortAndLock, [&] {
      ++attempts;
      throw morvane::platform::Failure(70, "KRAVMSGS.NET: locked by another holder");
    });
  });
  EXPECT_EQ(code, 0);
  // The first attempt plus 75 retries; the failure of the 76th is the one reported.
  EXPECT_EQ(attempts, 76);
  // Standard error gets the report, once: none of the repeats.
  EXPECT_EQ(
      machine.process.standard_error,
      std::vector<std::string>{"failure 70 in line 60046: KRAVMSGS.NET: locked by another holder"});
  std::string screen = morvane::testing_support::window_text(machine.screen);
  EXPECT_EQ(screen,
            "MV23: File Lock Error\n"
            "Please notify SysOp: Pgm failure in KravMsgs\n"
            "Error  70 in line  60046\n"
            "\n"
            "TYPE MORVANE.ERR to see all logged errors.\n"
            "Possible cause(s) ....\n"
            "MV12: Initialization Error in INITIALIZE SUB\n"
            "MV15: Error in COM port opening sequences.");
  EXPECT_TRUE(machine.line.sent().empty());  // inside start-up: the local screen only
  EXPECT_NE(log().find("KravMsgs MORVNE35 Sub Error  70 At Line  60046 ON "), std::string::npos);
}

TEST_F(TrapTest, DeviceErrorAtANonPortStepIsReportedAtOnce) {
  s.OUTTEXT_S = "half a line";
  s.USEPUT = 1;
  // ERRMODE is left as the fixture set it. The label decides the line number in the report, here
  // 60185.
  EXPECT_EQ(run_failing(57, morvane::toolkit::label::kClearScreen), 0);
  std::string sent = machine.line.sent();
  // Unlike the skipped failure above, a reported one sends the pending text, closed with a line
  // end.
  EXPECT_NE(sent.find("half a line\r\n"), std::string::npos);
  EXPECT_NE(sent.find("Error  57 in line  60185\r\n"), std::string::npos);
  EXPECT_NE(sent.find("MV22: Unknown ...\r\n"), std::string::npos);
  EXPECT_EQ(sent.find("Thank you for using"), std::string::npos);  // no farewell
  EXPECT_NE(log().find(" 57 At Line  60185 "), std::string::npos);
  // The failure was made from a number alone, so no colon and message follow the line number.
  EXPECT_EQ(machine.process.standard_error, std::vector<std::string>{"failure 57 in line 60185"});
}

TEST_F(TrapTest, PortTimeoutIsReportedAtItsSeventyFifthOccurrence) {
  int attempts = 0;
  int code = morvane::testing::exit_code_of([&] {
    morvane::toolkit::run_step(s, morvane::toolkit::label::kOutPut, [&] {
      ++attempts;
      throw morvane::platform::Failure(24);
    });
  });
  EXPECT_EQ(code, 0);
  // One fewer than for a lock conflict: here the 75th failure itself is reported, after 74
  // repeats, while a lock gets 75 repeats after its first failure.
  EXPECT_EQ(attempts, 75);
  std::string screen = morvane::testing_support::screen_text(machine.screen);
  // A search backwards from position 0 can match only there, so this checks that the screen begins
  // with the text.
  EXPECT_EQ(screen.rfind("MV01: Device Timed out - Comm Port CD, DSR, or CTS", 0), 0u);
  EXPECT_NE(screen.find("MV20: I/O error in OUT.PUT sub\nMV20: Make sure (.CFG) has the correct "
                        "paths to your\nMV20: BBS system files IE PCBOARD.SYS!"),
            std::string::npos);
  EXPECT_TRUE(machine.line.sent().empty());  // OUT_PUT failures are reported locally
}

TEST_F(TrapTest, MissingFileInStartupGoesToTheLocalScreenAndEndsAtOnce) {
  s.USEPUT = 0;
  // The same number 53 that is skipped under kSkipMissing ends the run here, with exit code 0
  // instead of -2.
  EXPECT_EQ(run_failing(53, morvane::toolkit::label::kBoardData), 0);
  std::string screen = morvane::testing_support::screen_text(machine.screen);
  EXPECT_EQ(screen.rfind("MV02: File not found\n", 0), 0u);
  EXPECT_NE(screen.find("MV12: Initialization Error in INITIALIZE SUB\nMV14: Error in PCBOARD.DAT "
                        "file."),
            std::string::npos);
  EXPECT_EQ(screen.find("Thank you"), std::string::npos);
}

TEST_F(TrapTest, BadNameAfterStartupIsShownToTheCallerAndClosesTheSession) {
  s.USEPUT = 1;
  s.SYSREAD = 0;
  EXPECT_EQ(run_failing(64, morvane::toolkit::label::kShowFile), 0);
  std::string sent = machine.line.sent();
  // The three positions are compared below to fix the order: cause, then the MV22 line, then the
  // farewell.
  size_t cause = sent.find("MV07: Bad file name specified\r\n");
  size_t unknown = sent.find("MV22: Unknown ...\r\n");
  size_t farewell = sent.find("Thank you for using ");
  EXPECT_NE(cause, std::string::npos);
  EXPECT_LT(cause, unknown);
  EXPECT_LT(unknown, farewell);
  EXPECT_NE(
      morvane::testing_support::screen_text(machine.screen).find("MV07: Bad file name specified"),
      std::string::npos);
  EXPECT_NE(log().find(" 64 At Line  60345 "), std::string::npos);
}

TEST_F(TrapTest, ConfigurationFileLabelGivesMv12ThenMv22) {
  EXPECT_EQ(run_failing(62, morvane::toolkit::label::kStartup), 0);
  // One search string spans both causes, so it also proves that MV22 follows MV12 directly with
  // nothing between them.
  EXPECT_NE(morvane::testing_support::screen_text(machine.screen)
                .find("Possible cause(s) ....\nMV12: Initialization Error in INITIALIZE SUB\nMV22: "
                      "Unknown ..."),
            std::string::npos);
}

TEST_F(TrapTest, FailureDuringTheClosingAfterAReportEndsInsteadOfRepeating) {
  // The farewell's own port writes fail too: the run still ends, once.
  s.USEPUT = 1;
  s.SYSREAD = 0;
  // A count far beyond what one closing writes, so the port does not recover while the run is
  // ending.
  machine.line.fail_writes(1000000, 61);
  EXPECT_EQ(run_failing(61, morvane::toolkit::label::kShowFile), 0);
  std::string entries = log();
  // A log entry ends in one newline, so counting newlines counts entries. A second one would mean
  // that the failing farewell was trapped and reported as well.
  EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), 1);
  EXPECT_NE(entries.find(" 61 At Line  60345 "), std::string::npos);
}

TEST_F(TrapTest, FailureInTheExitAfterTheReportsEntryAddsNoSecondEntry) {
  // The report's closing ends in DOOR_EXIT, which logs the failure; deleting
  // the node-lock file this run holds then fails too, since it has gone.
  s.USEPUT = 1;
  s.SYSREAD = 0;
  // Claims a lock file that this test does not create, which is what makes the deletion in the
  // exit fail.
  s.NODESTATE = morvane::toolkit::node_state::kLockHeld;
  EXPECT_EQ(run_failing(61, morvane::toolkit::label::kShowFile), 0);
  std::string entries = log();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), 1) << entries;
  EXPECT_NE(entries.find(" 61 At Line  60345 "), std::string::npos);
}

}  // namespace
