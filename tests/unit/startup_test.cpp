// Start-up: the checks INITIALIZE makes itself, PROGB_S and DOORPARMS_S, the
// configuration file, a whole start-up, and a drop file cut short.
#include "morvane/toolkit/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/session_state.h"
#include "tests/support/test_board.h"
#include "tests/support/text_checks.h"

namespace {

using morvane::Bytes;
using morvane::testing_support::StartupRig;

using morvane::testing_support::shows;

// Every check that start-up makes itself: the message on the local screen,
// exit code 16, nothing sent to the caller, no file written.
TEST(StartupChecks, EachFailedCheckPrintsItsMessageAndEndsWithCode16) {
  // A row breaks one thing in a board that is otherwise complete, so the check under test is the
  // one that ends the run.
  struct Case {
    const char* what;
    // Runs after the first write_board. A row that changes rig.board must therefore call
    // write_board again, or the change stays in memory and never reaches the files; a row that
    // spoils a file directly must not call it afterwards.
    std::function<void(StartupRig&)> arrange;
    // Compared as a prefix of the first screen row, so anything printed after it on that row goes
    // unchecked.
    const char* message;
    Bytes told;  // the line on standard error; "@" is the board's folder
  };
  // The system's own text for a missing file, added to the path: the row without PCBOARD.DAT
  // expects the folder, "/PCBOARD.DAT" and then this.
  const Bytes kMissing = ": No such file or directory";
  // The limits are met from above. The long command line is 14 characters plus 4090, which is 4104
  // against 4096; the first oversized PCBOARD.SYS has 32768 bytes, one over 32767. The 1 MB row is
  // 1 << 20, told as 1048576.
  const Case cases[] = {
      {"empty PROGB", [](StartupRig& r) { r.s.PROGB_S.clear(); },
       "MVnn: Data element: PROGB$ is empty. See DOCS",
       "the door program gives no base name (PROGB$)"},
      {"9 characters, no dot", [](StartupRig& r) { r.s.PROGB_S = "KRAVMSGSX"; },
       "MVnn: Data element PROGB$ length > 8. See DOCS",
       "the door program's base name (PROGB$) \"KRAVMSGSX\" has more than 8 characters before "
       "a dot"},
      {"dot at position 10", [](StartupRig& r) { r.s.PROGB_S = "KRAVMSGSXY.Z"; },
       "MVnn: Data element PROGB$ length > 8. See DOCS",
       "the door program's base name (PROGB$) \"KRAVMSGSXY.Z\" has more than 8 characters "
       "before a dot"},
      {"no command tail", [](StartupRig& r) { r.machine.process.tail = ""; },
       "Configuration file (.CFG) parameter is missing. See DOC",
       "no configuration file named on the command line (see --help)"},
      {"blanks only", [](StartupRig& r) { r.machine.process.tail = "    "; },
       "Configuration file (.CFG) parameter is missing. See DOC",
       "no configuration file named on the command line (see --help)"},
      {"command line over 4096 characters",
       [](StartupRig& r) { r.machine.process.tail = " KRAVMSGS.CFG " + Bytes(4090, 'X'); },
       "MVnn: Command line longer than 4096 characters, See Documentation",
       "the command line is longer than the 4096 characters a door takes"},
      {"one word, no such file", [](StartupRig& r) { r.machine.process.tail = " NOSUCH.CFG"; },
       "MVnn: Configuration File NOT Found, See Documentation", "NOSUCH.CFG" + kMissing},
      {"no PCBOARD.SYS",
       [](StartupRig& r) { std::filesystem::remove(r.machine.dir.file("PCBOARD.SYS")); },
       "MVnn: PCBoard.SYS File NOT Found, See Documentation", "@/PCBOARD.SYS" + kMissing},
      {"PCBOARD.SYS is a folder",
       [](StartupRig& r) {
         // The regular file has to go first, because a folder cannot be created under a name that
         // a file still holds.
         std::filesystem::remove(r.machine.dir.file("PCBOARD.SYS"));
         std::filesystem::create_directory(r.machine.dir.file("PCBOARD.SYS"));
       },
       "MVnn: PCBoard.SYS File NOT Found, See Documentation", "@/PCBOARD.SYS: is a folder"},
      {"comm port 3, local caller",
       [](StartupRig& r) {
         // The sample caller is local and needs no port, yet the field is checked all the same.
         r.board.drop.comm_port = "3";
         r.write_board();
       },
       "MVnn: Invalid COM port value in PCBOARD.SYS",
       "@/PCBOARD.SYS: comm port \"3\" is not 0, 1 or 2"},
      {"comm port X, caller on the line",
       [](StartupRig& r) {
         // A speed in the connect field makes this a caller on a line. The port must still stay
         // closed, which the opens() check below proves for this row.
         r.board.drop.comm_port = "X";
         r.board.drop.connect = "2400";
         r.write_board();
       },
       "MVnn: Invalid COM port value in PCBOARD.SYS",
       "@/PCBOARD.SYS: comm port \"X\" is not 0, 1 or 2"},
      {"PCBOARD.SYS longer than a record length can hold",
       [](StartupRig& r) { r.machine.dir.write("PCBOARD.SYS", Bytes(32768, ' ')); },
       "MVnn: PCBoard.SYS File too large, See Documentation",
       "@/PCBOARD.SYS: 32768 bytes, over the 32767 one record can hold"},
      {"PCBOARD.SYS of 1 MB",
       [](StartupRig& r) { r.machine.dir.write("PCBOARD.SYS", Bytes(1 << 20, '\xFF')); },
       "MVnn: PCBoard.SYS File too large, See Documentation",
       "@/PCBOARD.SYS: 1048576 bytes, over the 32767 one record can hold"},
      {"PCBOARD.SYS all 0xFF: the byte told as the screen shows it",
       [](StartupRig& r) { r.machine.dir.write("PCBOARD.SYS", Bytes(128, '\xFF')); },
       "MVnn: Invalid COM port value in PCBOARD.SYS",
       "@/PCBOARD.SYS: comm port \"\u00a0\" is not 0, 1 or 2"},
      {"no PCBOARD.DAT",
       [](StartupRig& r) { std::filesystem::remove(r.machine.dir.file("PCBOARD.DAT")); },
       "MVnn: PCBoard.DAT File NOT Found, See Documentation", "@/PCBOARD.DAT" + kMissing},
      {"no USERS on a network board",
       [](StartupRig& r) {
         // This item turns the board into a network one. USERS is removed last, so that the second
         // write_board cannot put it back.
         r.board.data.item(90) = "-1";
         r.write_board();
         std::filesystem::remove(r.machine.dir.file("USERS"));
       },
       "MVnn: USERS File NOT Found, See Documentation", "@/USERS" + kMissing},
  };
  for (const Case& c : cases) {
    StartupRig rig;
    rig.write_board();
    c.arrange(rig);
    // Taken after arrange, so the spoiled board is the baseline and the row's own damage does not
    // count as a change.
    auto before = morvane::testing_support::folder_snapshot(rig.machine.dir);
    // Drops the events recorded while the board was set up; otherwise wrote_to() below could
    // report the test's own writes.
    rig.files.clear_events();

    EXPECT_EQ(rig.initialize(), 16) << c.what;
    // The row is cut to the message's length before comparing, and the whole screen is printed
    // when they differ.
    EXPECT_EQ(rig.machine.screen.row_text(1).substr(0, std::string(c.message).size()), c.message)
        << c.what << "\n"
        << rig.screen();
    // A copy, because the table is const and the folder differs from rig to rig.
    Bytes told = c.told;
    // "@/PCBOARD.SYS: is a folder" becomes the rig's folder followed by "/PCBOARD.SYS: is a
    // folder". Rows without the mark, such as the one for NOSUCH.CFG, are compared as they stand.
    if (told[0] == '@') told.replace(0, 1, rig.machine.dir.path().string());
    // Comparing the whole vector also proves that exactly one line was told.
    EXPECT_EQ(rig.machine.process.standard_error, std::vector<std::string>{told}) << c.what;
    EXPECT_TRUE(rig.machine.line.sent().empty()) << c.what;
    EXPECT_EQ(rig.machine.line.opens(), 0) << c.what;
    // The event record and the folder snapshot complement each other: the first looks for the act
    // of writing, the second for a changed result.
    EXPECT_FALSE(rig.files.wrote_to()) << c.what;
    EXPECT_EQ(morvane::testing_support::folder_snapshot(rig.machine.dir), before) << c.what;
    // The exit restores the adapter's standard underline cursor.
    EXPECT_EQ(rig.machine.screen.cursor_start(), 6) << c.what;
    EXPECT_EQ(rig.machine.screen.cursor_stop(), 7) << c.what;
  }
}

// Every row ends with code 16, so the code cannot tell a good name from a bad one. The message
// does: a refused name stops at the length check, an accepted one gets as far as the missing
// command line.
TEST(StartupChecks, BaseNameGetsItsDot) {
  struct Case {
    Bytes given;
    Bytes after;  // empty: the length check fails
  };
  // The limit of 8 counts what stands before a dot. "AB.CDEFGHIJK" has 12 characters but only 2
  // before its dot, so it passes; "ABCDEFGHI." has 9 and fails. A dot is added unless the name
  // already ends in one, so "ABCDEFGH.X" becomes "ABCDEFGH.X." and "KRAVMSGS." stays as it is.
  const Case cases[] = {
      {"KRAVMSGS", "KRAVMSGS."},
      {"KRAVMSGS.", "KRAVMSGS."},
      {"A", "A."},
      {"ABCDEFGH.X", "ABCDEFGH.X."},
      {".X", ".X."},
      {"AB.CDEFGHIJK", "AB.CDEFGHIJK."},
      {"ABCDEFGHI", ""},
      {"ABCDEFGHI.", ""},
      {"ABCDEFGHIJ.X", ""},
  };
  for (const Case& c : cases) {
    StartupRig rig;
    rig.s.PROGB_S = c.given;
    rig.machine.process.tail = "";  // start-up stops at the command line
    EXPECT_EQ(rig.initialize(), 16);
    if (c.after.empty()) {
      EXPECT_TRUE(shows(rig.screen(), "PROGB$ length > 8")) << c.given;
    } else {
      // The name is completed in the session itself, before the command line is looked at.
      EXPECT_EQ(rig.s.PROGB_S, c.after) << c.given;
      EXPECT_TRUE(shows(rig.screen(), "parameter is missing")) << c.given;
    }
  }
}

// Start-up is made to fail at PCBOARD.SYS on purpose. By then the command line and the
// configuration file have been taken in, and their results can be read from the session.
TEST(StartupChecks, CommandLineGivesTheConfigurationFileAndDoorWords) {
  struct Case {
    Bytes tail;
    Bytes parameters;
  };
  // With a single word, the file name itself becomes the door parameter. With more words it is
  // left out, runs of blanks shrink to one, so "a    b" gives "a b", outer blanks go, and the case
  // of the letters is kept.
  const Case cases[] = {
      {" KRAVMSGS.CFG", "KRAVMSGS.CFG"},
      {"KRAVMSGS.CFG   a    b", "a b"},
      {" KRAVMSGS.CFG Mixed Case WORDS ", "Mixed Case WORDS"},
      // With several words the file is not checked first; it exists here.
      {"  KRAVMSGS.CFG x", "x"},
  };
  for (const Case& c : cases) {
    StartupRig rig;
    // The four lines are the path of PCBOARD.SYS, the board's name, and the sysop's first and last
    // name. NOSUCH.SYS is never created, which is what stops start-up.
    rig.machine.dir.write("KRAVMSGS.CFG",
                          rig.machine.dir.file("NOSUCH.SYS") + "\r\nBoard\r\nSam\r\nSysop\r\n");
    rig.machine.process.tail = c.tail;
    EXPECT_EQ(rig.initialize(), 16) << c.tail;
    EXPECT_EQ(rig.s.DOORPARMS_S, c.parameters) << c.tail;
    EXPECT_TRUE(shows(rig.screen(), "MVnn: PCBoard.SYS File NOT Found")) << rig.screen();
    EXPECT_EQ(rig.s.PCBSYS_S, rig.machine.dir.file("NOSUCH.SYS"));
    EXPECT_EQ(rig.s.BBSNAME_S, "Board");
    EXPECT_EQ(rig.s.SYSOPFIRST_S, "Sam");
    EXPECT_EQ(rig.s.SYSOPLAST_S, "Sysop");
    // Already 1 here, although there was no PCBOARD.SYS to read.
    EXPECT_EQ(rig.s.SYSREAD, 1);
  }
}

// A configuration file named by a long absolute path (longer than the 127
// characters DOS kept of a command line) is found and read.
TEST(StartupChecks, LongPathOfTheConfigurationFileIsTaken) {
  // Both forms are needed because a lone file name is checked for existence first, while one
  // followed by words goes straight to being opened.
  for (const Bytes words : {"", " door words"}) {
    StartupRig rig;
    rig.write_board();
    std::filesystem::path folder = rig.machine.dir.path();
    // Four levels of 60 letters add 4 x 61 = 244 characters with their separators, enough for any
    // base folder, while each single name stays within the usual 255-byte limit.
    for (char level : {'a', 'b', 'c', 'd'}) folder /= std::string(60, level);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(rig.machine.dir.file("KRAVMSGS.CFG"), folder / "KRAVMSGS.CFG");
    const std::string name = (folder / "KRAVMSGS.CFG").string();
    // Guards the premise: with a shorter name the test would pass without proving anything.
    ASSERT_GT(name.size(), 127u);
    rig.machine.process.tail = " " + name + words;
    EXPECT_EQ(rig.initialize(), -1) << rig.screen();
    // The copied file still points at the rig's own folder, so this value can only have come from
    // reading it.
    EXPECT_EQ(rig.s.PCBSYS_S, rig.machine.dir.file("PCBOARD.SYS"));
  }
}

// Configuration file failures go to the failure trap under label 60040: the
// report on the local screen, an error-log entry, and the end through
// DOOR_EXIT (exit code 0, no farewell).
TEST(StartupChecks, ConfigurationFileFailuresAreTrappedUnderTheStartLabel) {
  // No board is written in this test, since each failure comes before PCBOARD.SYS is needed.
  struct Case {
    const char* what;
    Bytes tail;
    Bytes config;  // "-": no file
    // Empty when no cause line is checked for the row; the loop then skips that look.
    const char* cause;
    const char* error_line;
  };
  // "MISSING.CFG extra" has two words, so nothing checks for the file and opening it fails with
  // 53; the same absence with one word ends with code 16 instead. Three lines leave the fourth
  // read at the end of the file, error 62. "PCBOARD.SY" is 10 characters, one fewer than the bare
  // name PCBOARD.SYS, and gives error 5.
  const Case cases[] = {
      {"several words, no file", " MISSING.CFG extra", "-", "MV02: File not found",
       "Error  53 in line  60040"},
      {"three lines", " KRAVMSGS.CFG", "/x/PCBOARD.SYS\r\nBoard\r\nSam\r\n",
       "MV06: Input past end of file", "Error  62 in line  60040"},
      {"line 1 too short", " KRAVMSGS.CFG", "PCBOARD.SY\r\nBoard\r\nSam\r\nSysop\r\n", "",
       "Error  5 in line  60040"},
  };
  for (const Case& c : cases) {
    StartupRig rig;
    if (c.config != "-") rig.machine.dir.write("KRAVMSGS.CFG", c.config);
    rig.machine.process.tail = c.tail;
    // Code 0 tells the trap's ending from the checks that end with 16.
    EXPECT_EQ(rig.initialize(), 0) << c.what;
    std::string screen = rig.screen();
    if (*c.cause) {
      EXPECT_TRUE(shows(screen, c.cause)) << c.what << "\n" << screen;
    }
    EXPECT_TRUE(shows(screen, c.error_line)) << c.what << "\n" << screen;
    EXPECT_TRUE(shows(screen, "MV12: Initialization Error in INITIALIZE SUB")) << c.what;
    EXPECT_TRUE(shows(screen, "MV22: Unknown ...")) << c.what;
    EXPECT_FALSE(shows(screen, "Thank you for using")) << c.what;
    EXPECT_TRUE(rig.machine.line.sent().empty()) << c.what;
    EXPECT_TRUE(shows(rig.machine.dir.read("MORVANE.ERR"), "At Line  60040")) << c.what;
  }
}

// The sample drop file describes a local caller, so this is the plain case: it pins the session
// values a door finds when start-up hands over to it.
TEST(Startup, LocalCallerStartsWithoutALine) {
  StartupRig rig;
  rig.write_board();
  // A start-up that succeeds must leave the board's folder as untouched as one that fails, which
  // the last line compares.
  auto before = morvane::testing_support::folder_snapshot(rig.machine.dir);
  // -1 stands for a start-up that ran through without ending the program; 0 and 16 elsewhere are
  // exit codes.
  ASSERT_EQ(rig.initialize(), -1) << rig.screen();

  const morvane::toolkit::Session& s = rig.s;
  ASSERT_TRUE(s.state().channel1);  // left open for the door program
  EXPECT_FALSE(s.state().channel2);
  EXPECT_EQ(rig.machine.line.opens(), 0);
  EXPECT_TRUE(rig.machine.line.sent().empty());
  EXPECT_EQ(s.USEPUT, 0);
  EXPECT_EQ(s.LOCALMODE, 1);
  EXPECT_EQ(s.LOCALUSER, 1);
  EXPECT_EQ(s.SCREENON, 1);
  EXPECT_EQ(s.PROGB_S, "KRAVMSGS.");
  // The only word on the command line, so it is both the file name and the door parameters.
  EXPECT_EQ(s.DOORPARMS_S, "KRAVMSGS.CFG");
  EXPECT_EQ(s.PCBSYS_S, rig.machine.dir.file("PCBOARD.SYS"));
  EXPECT_EQ(s.ENDMON_S, rig.machine.dir.file("ENDMON"));
  EXPECT_EQ(s.BBSNAME_S, "Morvane Test Board");
  EXPECT_EQ(s.BBSTYPE_S, "PCBoard");
  EXPECT_EQ(s.SYSREAD, 1);
  EXPECT_EQ(s.SYSLEN, 128);
  // The first name stays in capitals, while the full and last names are put into mixed case.
  EXPECT_EQ(s.FIRSTNAME_S, "JOHN");
  EXPECT_EQ(s.FULLNAME_S, "John Smith");
  EXPECT_EQ(s.LASTNAME_S, "Smith");
  EXPECT_EQ(s.SYSOPUSER, 0);
  EXPECT_EQ(s.TIMELEFT, 3600);
  // 36000 seconds are 10 hours, so the rig's clock stands at 10:00 in the morning.
  EXPECT_EQ(s.STARTSECS, 36000);
  EXPECT_EQ(s.DOORSTART, 36000);
  EXPECT_EQ(s.LASTKEYSECS, 36000);
  EXPECT_EQ(s.ERRMODE, 0);
  EXPECT_EQ(s.NETWORK, 0);
  EXPECT_EQ(s.NODESTATE, 1);
  EXPECT_EQ(s.CURSTART, 7);
  EXPECT_EQ(s.CURSTOP, 7);
  EXPECT_EQ(s.CURSORON, 0);
  // The blanks that fill the field to 12 characters are kept, so a comparison with typed text has
  // to allow for them.
  EXPECT_EQ(s.USERPW_S, "SECRET      ");
  EXPECT_EQ(s.CLS_S, "\x1b[2J\x1b[H");
  EXPECT_EQ(s.GRTAG_S, "(GR)");
  EXPECT_EQ(s.TOOLVER_S, "3.6");
  EXPECT_EQ(s.INCASE, 1);
  EXPECT_EQ(s.STATUSPAGE, 2);
  // Rows 24 and 25 lie below the window and belong to the status lines.
  EXPECT_EQ(s.WINBOTTOM, 23);
  EXPECT_FALSE(rig.machine.screen.cursor_visible());
  EXPECT_EQ(morvane::testing_support::folder_snapshot(rig.machine.dir), before);
}

TEST(Startup, CallerOnTheLineGetsThePortOpened) {
  StartupRig rig;
  // These fields have to be set before write_board, since start-up sees only the file.
  rig.board.drop.connect = "2400";
  rig.board.drop.port_speed = "2400";
  rig.board.drop.comm_port = "1";
  rig.write_board();
  ASSERT_EQ(rig.initialize(), -1) << rig.screen();
  EXPECT_EQ(rig.machine.line.open_text(), "COM1:2400 ,N,8,1,DS,CD");
  EXPECT_EQ(rig.s.PORTOPEN_S, "COM1:2400 ,N,8,1,DS,CD");
  EXPECT_EQ(rig.s.USEPUT, 1);
  EXPECT_EQ(rig.s.LOCALMODE, 0);
  // The modem control and modem status registers of COM1: base address 0x3F8 plus 4 and plus 6.
  EXPECT_EQ(rig.s.MCRPORT, 0x3FC);
  EXPECT_EQ(rig.s.MSRPORT, 0x3FE);
  // The start-up screen clears the caller's screen: form feed, then ANSI.
  EXPECT_EQ(rig.machine.line.sent().substr(0, 8), "\f\x1b[2J\x1b[H");
}

TEST(Startup, CallerWhoIsUserOneGetsTheSysopNames) {
  StartupRig rig;
  // Record 1 is what marks the caller as the sysop; the names then come from the configuration
  // file instead of the drop file's "SYSOP".
  rig.board.drop.user_record = 1;
  rig.board.drop.first_name = "SYSOP";
  rig.board.drop.full_name = "SYSOP";
  rig.write_board();
  ASSERT_EQ(rig.initialize(), -1) << rig.screen();
  EXPECT_EQ(rig.s.SYSOPUSER, 1);
  EXPECT_EQ(rig.s.FIRSTNAME_S, "Sam");
  EXPECT_EQ(rig.s.LASTNAME_S, "Sysop");
  EXPECT_EQ(rig.s.FULLNAME_S, "Sysop ");
}

TEST(Startup, LocalCallerWithTheDisplayOffKeepsTheNoticeOnTheScreen) {
  StartupRig rig;
  // The field is two characters wide, hence the leading blank. A local caller has no other screen,
  // so the notice must appear although the display is off.
  rig.board.drop.display = " 0";
  rig.write_board();
  ASSERT_EQ(rig.initialize(), -1) << rig.screen();
  EXPECT_EQ(rig.s.SCREENON, 0);
  EXPECT_TRUE(shows(rig.screen(), "Your Display [F9] is off and you're in local!"));
  EXPECT_TRUE(shows(rig.screen(), "Press [F9] to display screen."));
}

TEST(Startup, MonochromeAdapterUsesTheTallCursor) {
  StartupRig rig;
  rig.write_board();
  // Replaced before start-up runs, because the cursor lines are chosen there. A monochrome
  // character cell has 14 scan lines, 0 to 13, so the underline sits on 13 instead of 7.
  rig.machine.screen = morvane::platform::VirtualScreen(morvane::platform::Adapter::Monochrome);
  ASSERT_EQ(rig.initialize(), -1) << rig.screen();
  EXPECT_EQ(rig.s.CURSTART, 13);
  EXPECT_EQ(rig.s.CURSTOP, 13);
}

// The chat-time check reads the chat-minutes field: above 1440 minutes the
// drop file is taken as corrupt, MV26 is shown and the door closes.
TEST(Startup, ChatTimeAbove1440MinutesClosesTheDoor) {
  struct Case {
    std::optional<int> minutes;
    bool closes;
  };
  // 1440 minutes is 24 hours and still passes; 1441 is the first value refused. An absent field
  // and a negative one pass too.
  const Case cases[] = {{1441, true}, {32767, true},         {1440, false},
                        {0, false},   {std::nullopt, false}, {-5, false}};
  for (const Case& c : cases) {
    StartupRig rig;
    rig.board.drop.chat_minutes = c.minutes;
    rig.write_board();
    int code = rig.initialize();
    bool shown =
        shows(rig.screen(), "MV26: Invalid data in PCBOARD.SYS file: CHATTIME exceeds 1440 min.");
    // value_or serves only the failure text, where an absent field prints as -1.
    EXPECT_EQ(shown, c.closes) << c.minutes.value_or(-1);
    EXPECT_EQ(code, c.closes ? 0 : -1) << c.minutes.value_or(-1);
    if (c.closes) {
      // This is an orderly close with the farewell, unlike the failure trap, which also gives code
      // 0 but leaves the farewell out.
      EXPECT_TRUE(shows(rig.screen(), "Thank you for using")) << rig.screen();
    }
  }
}

// The longest record SYSLEN can hold: read whole, written back whole.
TEST(Startup, LongestDropFileIsReadAndWrittenBackWhole) {
  StartupRig rig;
  // 128 fixed bytes, 32638 times E and one X make 32767. The differing last byte shows up a record
  // that loses its end.
  rig.board.drop.extension = Bytes(32767 - 128 - 1, 'E') + "X";
  rig.write_board();
  const Bytes before = rig.machine.dir.read("PCBOARD.SYS");
  ASSERT_EQ(before.size(), 32767u);
  ASSERT_EQ(rig.initialize(), -1) << rig.screen();
  EXPECT_EQ(rig.s.SYSLEN, 32767);
  EXPECT_EQ(rig.s.SYSEXTRA_S, rig.board.drop.extension);
  // Closing ends the program, so exit_code_of catches the exit and lets the test go on to look at
  // the file written back.
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(rig.s); }), 0);
  EXPECT_EQ(rig.machine.dir.read("PCBOARD.SYS"), before);
}

// A drop file of nothing but 0xFF bytes, short or with a comm port that
// passes: never a crash, always a report or the end of a start-up.
TEST(Startup, DropFileOfFFBytesEndsInAReport) {
  struct Case {
    const char* what;
    Bytes drop;
    const char* shown;
  };
  Bytes port_zero(128, '\xFF');
  // Without this the comm port check would stop the run with code 16 before the user record was
  // ever used.
  port_zero[125] = '0';  // the comm port field: no port
  // 100 bytes are too few for the fixed fields and fail with error 50. The last row adds 3872
  // bytes to the 128, so a long tail of 0xFF must lead to the same end as none.
  const Case cases[] = {
      {"100 bytes", Bytes(100, '\xFF'), "Error  50 in line  60420"},
      // User record -1: no such USERS record.
      {"128 bytes, comm port 0", port_zero, "MV17: Error in USERS file."},
      {"4000 bytes, comm port 0", port_zero + Bytes(4000 - 128, '\xFF'),
       "MV17: Error in USERS file."},
  };
  for (const Case& c : cases) {
    StartupRig rig;
    rig.write_board();
    // Written over the valid drop file, while the rest of the board stays intact.
    rig.machine.dir.write("PCBOARD.SYS", c.drop);
    EXPECT_EQ(rig.initialize(), 0) << c.what;
    EXPECT_TRUE(shows(rig.screen(), c.shown)) << c.what << "\n" << rig.screen();
    EXPECT_EQ(rig.machine.dir.read("PCBOARD.SYS"), c.drop) << c.what;
  }
}

// A drop file cut at every length below 128 bytes ends the run through the
// failure trap: the report on the local screen, exit code 0, no endless
// repeat of the closing, and the file left as it was.
TEST(Startup, DropFileCutShortEndsTheRunThroughTheTrap) {
  const Bytes whole = morvane::tools::sample_drop_file().encode();
  // Covers 0 to 127; 128 is the first length that holds all the fixed fields.
  for (std::size_t length = 0; length < 128; ++length) {
    StartupRig rig;
    rig.write_board();
    rig.machine.dir.write("PCBOARD.SYS", whole.substr(0, length));
    EXPECT_EQ(rig.initialize(), 0) << length;
    std::string screen = rig.screen();
    // An empty file fails earlier and differently: there is nothing to read, which gives error 62
    // under 60043. From 1 byte on the read succeeds and the short record fails with 50 under
    // 60420.
    if (length == 0) {
      EXPECT_TRUE(shows(screen, "MV06: Input past end of file")) << screen;
      EXPECT_TRUE(shows(screen, "Error  62 in line  60043")) << screen;
      EXPECT_TRUE(shows(screen, "MV16: Error in PCBOARD.SYS file.")) << screen;
    } else {
      EXPECT_TRUE(shows(screen, "Error  50 in line  60420")) << length << "\n" << screen;
      EXPECT_TRUE(shows(screen, "MV22: Unknown ...")) << length;
      // Closing a door whose record is incomplete could fail again and re-enter itself; one entry
      // at most shows that the trap breaks that circle.
      EXPECT_LE(rig.s.state().door_close_entries, 1) << length;
    }
    EXPECT_EQ(rig.machine.dir.read("PCBOARD.SYS"), whole.substr(0, length)) << length;
    EXPECT_TRUE(shows(rig.machine.dir.read("MORVANE.ERR"), "KravMsgs MORVNE35 Sub Error "))
        << length;
  }
}

}  // namespace
