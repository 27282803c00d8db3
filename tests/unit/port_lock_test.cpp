// The caller's line and the node lock: the port open text, opening, the
// node-lock file's life, refusal, nodes racing for it, and lock conflicts.
#include "morvane/toolkit/port_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/testing/fake_files.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/tests/support/test_board.h"
#include "morvane/tests/support/text_checks.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/startup.h"

namespace {

using testing_support::StartupRig;
using toolkit::Bytes;

using testing_support::shows;

// The session of a door that uses the node lock, on node `node`, standing at
// the port and node-lock step of start-up on a network board.
void prepare(toolkit::Session& s, const Bytes& node) {
  toolkit::CLOCK_READ(s);
  // The start values go in before the fields below, so that whatever they set, the test's own
  // values are the ones that count.
  toolkit::set_start_values(s);
  s.PROGNAME_S = "KravMsgs";
  // The final dot is part of the value: with NET added it gives KRAVMSGS.NET, the file name used
  // throughout these tests.
  s.PROGB_S = "KRAVMSGS.";
  s.BBSNAME_S = "Test Board";
  s.BBSTYPE_S = "PCBoard";
  // NODESTATE 0 together with NETWORK 1 is the one pairing in which the lock is tried. A run that
  // gets the door moves NODESTATE to 2.
  s.NODESTATE = 0;
  s.NETWORK = 1;
  s.LOCALMODE = 1;
  s.SCREENON = 1;
  s.NODE_S = node;
  s.ERRMODE = 70;  // as the USERS step leaves it
}

// The base class is built first, so its session is ready when the constructor prepares it. Node
// numbers are two characters wide, a single digit being followed by a blank, and the lock file
// carries them in that form.
struct LockRig : StartupRig {
  explicit LockRig(const Bytes& node = "7 ") { prepare(s, node); }
  // take_node_lock; the exit code, or -1 when it returned.
  int take() {
    // A refusal and a reported failure both end with exit code 0. Tests that expect 0 therefore
    // also look at the screen to tell which of the two happened.
    return morvane::testing::exit_code_of([&] { toolkit::take_node_lock(s); });
  }
  Bytes lock_file() const { return machine.dir.read("KRAVMSGS.NET"); }
  bool lock_exists() const { return machine.dir.exists("KRAVMSGS.NET"); }
};

// Graphics mode "7" selects even parity with 7 data bits; the other values here, even the unknown
// "Q", give no parity with 8. CS is added only when error correction is "-1"; " 0" and blanks
// leave it out. The speed keeps its five characters, so "2400 " has a blank before the comma.
TEST(PortOpenText, BuiltFromTheDropFileFields) {
  struct Case {
    Bytes comport, speed, graphics, errcorr, text;
  };
  const Case cases[] = {
      {"1", "2400 ", "7", "-1", "COM1:2400 ,E,7,1,DS,CD,CS"},
      {"2", "2400 ", "7", "-1", "COM2:2400 ,E,7,1,DS,CD,CS"},
      {"1", "9600 ", "Y", " 0", "COM1:9600 ,N,8,1,DS,CD"},
      {"2", "19200", "N", "-1", "COM2:19200,N,8,1,DS,CD,CS"},
      {"1", "38400", "Q", "  ", "COM1:38400,N,8,1,DS,CD"},
  };
  for (const Case& c : cases) {
    morvane::testing::FakeMachine machine;
    toolkit::Session s(machine.pc);
    s.COMPORT_S = c.comport;
    s.PORTSPEED_S = c.speed;
    s.GRMODE_S = c.graphics;
    s.ERRCORR_S = c.errcorr;
    toolkit::build_port_open_text(s);
    EXPECT_EQ(s.PORTOPEN_S, c.text);
  }
}

// The port text stays empty as well, so a local caller leaves no trace of a line in the session.
TEST(OpenPort, LocalCallerGetsNoLine) {
  LockRig rig;
  rig.s.LOCALMODE = 1;
  toolkit::open_port(rig.s);
  EXPECT_EQ(rig.machine.line.opens(), 0);
  EXPECT_EQ(rig.s.USEPUT, 0);
  EXPECT_EQ(rig.s.PORTOPEN_S, "");
}

TEST(OpenPort, CallerOnTheLineGetsItOpenedAndReportsFromNowOn) {
  LockRig rig;
  rig.s.LOCALMODE = 0;
  rig.s.COMPORT_S = "2";
  rig.s.PORTSPEED_S = "2400 ";
  rig.s.GRMODE_S = "7";
  rig.s.ERRCORR_S = "-1";
  rig.machine.line.fail_open(platform::failure::kPortTimeout);  // passes on the retry
  toolkit::open_port(rig.s);
  // The count is 1 although the first attempt failed: it counts lines that were opened, not
  // attempts.
  EXPECT_EQ(rig.machine.line.opens(), 1);
  EXPECT_EQ(rig.machine.line.open_text(), "COM2:2400 ,E,7,1,DS,CD,CS");
  // From here on, output meant for the caller goes to the line as well as to the screen.
  EXPECT_EQ(rig.s.USEPUT, 1);
}

// A timeout is got over by a retry in the test above, but this failure ends the run. The line
// never opened, so the report can reach only the local screen, and nothing may be sent to the
// caller.
TEST(OpenPort, PortThatCannotBeOpenedIsReportedOnTheLocalScreen) {
  LockRig rig;
  rig.s.LOCALMODE = 0;
  rig.s.COMPORT_S = "1";
  rig.s.PORTSPEED_S = "2400 ";
  rig.machine.line.fail_open(platform::failure::kDeviceUnavailable);
  EXPECT_EQ(morvane::testing::exit_code_of([&] { toolkit::open_port(rig.s); }), 0);
  std::string screen = rig.screen();
  EXPECT_TRUE(shows(screen, "MV08: Device unavailable")) << screen;
  EXPECT_TRUE(shows(screen, "Error  68 in line  60046")) << screen;
  EXPECT_TRUE(shows(screen, "MV12: Initialization Error in INITIALIZE SUB")) << screen;
  EXPECT_TRUE(shows(screen, "MV15: Error in COM port opening sequences.")) << screen;
  EXPECT_TRUE(rig.machine.line.sent().empty());
}

// A line setting the drop file leaves unused, and a COM port on its default
// device because no setting names one: a line each on standard error, and
// the run goes on as it would.
TEST(OpenPort, SettingsLeftAsideAreTold) {
  const std::string local = "/srv/node1/PCBOARD.SYS: the caller is local (connect \"Local\"), so ";
  // The prefix stops right after "COM" so that each case can add its own port number.
  const std::string com = "/srv/node1/PCBOARD.SYS: the caller is on COM";
  struct Case {
    const char* title;
    bool caller_is_local;
    Bytes comm_port;
    std::map<std::string, std::string> settings;
    std::vector<std::string> told;
  };
  // For a local caller, a socket or standard input and output setting is mentioned only if it asks
  // for something: empty and "0" count as off. For a remote caller, an empty device setting counts
  // as none, and a setting for the other port does not help. The default device number is one
  // below the port's, so COM2 falls back to /dev/ttyS1. A socket or standard input and output
  // takes the device's place, so then no device is missed.
  const Case cases[] = {
      {"local, a socket given",
       true,
       "0",
       {{"MORVANE_SOCKET", "3"}},
       {local + "MORVANE_SOCKET=3 is not used"}},
      {"local, standard input and output given",
       true,
       "1",
       {{"MORVANE_STDIO", "1"}},
       {local + "MORVANE_STDIO=1 is not used"}},
      {"local, the adapter's settings for a local caller",
       true,
       "0",
       {{"MORVANE_SOCKET", ""}, {"MORVANE_STDIO", "0"}, {"MORVANE_TELNET", "0"}},
       {}},
      {"local, the board's COM1 device", true, "1", {{"MORVANE_COM1", "/dev/ttyUSB0"}}, {}},
      {"COM1, no setting",
       false,
       "1",
       {},
       {com + "1 and no MORVANE_COM1 names its device, so it is /dev/ttyS0"}},
      {"COM1, an empty setting",
       false,
       "1",
       {{"MORVANE_COM1", ""}},
       {com + "1 and no MORVANE_COM1 names its device, so it is /dev/ttyS0"}},
      {"COM2, only COM1 named",
       false,
       "2",
       {{"MORVANE_COM1", "/dev/ttyUSB0"}},
       {com + "2 and no MORVANE_COM2 names its device, so it is /dev/ttyS1"}},
      {"COM1 named", false, "1", {{"MORVANE_COM1", "/dev/ttyUSB0"}}, {}},
      {"remote on a socket", false, "1", {{"MORVANE_SOCKET", "3"}}, {}},
      {"remote on standard input and output", false, "1", {{"MORVANE_STDIO", "1"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LockRig rig;
    // The messages begin with this path, so it has to be set before the port is opened.
    rig.s.PCBSYS_S = "/srv/node1/PCBOARD.SYS";
    rig.s.LOCALMODE = c.caller_is_local ? 1 : 0;
    rig.s.COMPORT_S = c.comm_port;
    rig.s.PORTSPEED_S = "2400 ";
    rig.machine.process.settings = c.settings;
    toolkit::open_port(rig.s);
    // The whole list is compared, so an unexpected extra message fails the case just as a missing
    // one does. An empty list demands silence.
    EXPECT_EQ(rig.machine.process.standard_error, c.told);
    EXPECT_EQ(rig.machine.line.opens(), c.caller_is_local ? 0 : 1);
  }
}

TEST(NodeLock, FirstNodeCreatesTheFileAndDeletesItAtTheEnd) {
  LockRig rig("7 ");
  ASSERT_EQ(rig.take(), -1) << rig.screen();
  EXPECT_EQ(rig.s.NODESTATE, 2);
  EXPECT_EQ(rig.lock_file(), "12-22-2026\r\n10:00\r\n7 \r\n");
  EXPECT_EQ(rig.files.count(morvane::testing::FileOperation::CreateExclusive, "KRAVMSGS.NET"), 1);
  EXPECT_EQ(rig.files.count(morvane::testing::FileOperation::Lock, "KRAVMSGS.NET"), 1);
  EXPECT_EQ(rig.files.count(morvane::testing::FileOperation::Unlock, "KRAVMSGS.NET"), 1);
  EXPECT_FALSE(rig.s.channel2);
  // The close deletes the file because this run holds the door. A refused run goes through the
  // same close and leaves the file alone.
  EXPECT_EQ(morvane::testing::exit_code_of([&] { toolkit::DOOR_CLOSE(rig.s); }), 0);
  EXPECT_FALSE(rig.lock_exists());
}

TEST(NodeLock, SameNodeTakesOverItsOldFile) {
  LockRig rig("3 ");
  const Bytes old = "01-01-2026\r\n09:00\r\n3 \r\n";
  rig.machine.dir.write("KRAVMSGS.NET", old);
  ASSERT_EQ(rig.take(), -1) << rig.screen();
  EXPECT_EQ(rig.s.NODESTATE, 2);
  // Since the old text stays, the date and time in the file may be those of an earlier run and not
  // of the one holding the door.
  EXPECT_EQ(rig.lock_file(), old);  // not rewritten
}

TEST(NodeLock, AnotherNodeIsRefusedAndItsFileKept) {
  LockRig rig("3 ");
  const Bytes theirs = "12-22-2026\r\n09:58\r\n12\r\n";
  rig.machine.dir.write("KRAVMSGS.NET", theirs);
  EXPECT_EQ(rig.take(), 0);
  std::string screen = rig.screen();
  EXPECT_TRUE(
      shows(screen, "The other node is using this DOOR . . .\nPlease try again later . . ."))
      << screen;
  EXPECT_TRUE(shows(screen, "Thank you for using")) << screen;  // closed through DOOR_CLOSE
  EXPECT_EQ(rig.machine.process.standard_error,
            std::vector<std::string>{"KRAVMSGS.NET: node \"12\" is using the door"});
  // The state must not reach 2 on a refusal: the close would then delete node 12's file and open
  // the door to a third node while node 12 is still inside.
  EXPECT_EQ(rig.s.NODESTATE, 0);
  EXPECT_TRUE(rig.lock_exists());
  EXPECT_EQ(rig.lock_file(), theirs);
  EXPECT_EQ(rig.files.count(morvane::testing::FileOperation::Remove), 0);
}

TEST(NodeLock, RefusalReachesTheCallerOnTheLine) {
  LockRig rig("3 ");
  rig.machine.dir.write("KRAVMSGS.NET", "12-22-2026\r\n09:58\r\n12\r\n");
  rig.s.LOCALMODE = 0;
  rig.s.COMPORT_S = "1";
  rig.s.MCRPORT = 0x3FC;
  rig.s.MSRPORT = 0x3FE;
  rig.s.PORTSPEED_S = "2400 ";
  rig.s.GRMODE_S = "N";
  // The line has to be open before the lock is tried, or the refusal would show only on the local
  // screen. On the line each row ends in CR LF.
  toolkit::open_port(rig.s);
  EXPECT_EQ(rig.take(), 0);
  EXPECT_TRUE(shows(rig.machine.line.sent(),
                    "\r\nThe other node is using this DOOR . . .\r\nPlease try again later . . ."
                    "\r\n\r\n"))
      << rig.machine.line.sent();
}

TEST(NodeLock, NotLookedAtWithoutNetworkOrWhenSwitchedOff) {
  for (int network : {0, 1}) {
    for (int state : {0, 1}) {
      // The skipped pair is the one in which the lock applies. The other three must all pass by
      // the file, although it names node 12 and would refuse this node if it were read.
      if (network == 1 && state == 0) continue;
      LockRig rig;
      rig.s.NETWORK = network;
      rig.s.NODESTATE = state;
      rig.machine.dir.write("KRAVMSGS.NET", "12-22-2026\r\n09:58\r\n12\r\n");
      // Events from setting up the test are dropped here, so that even a single file operation by
      // take_node_lock shows.
      rig.files.clear_events();
      ASSERT_EQ(rig.take(), -1);
      EXPECT_TRUE(rig.files.events().empty()) << network << state;
      EXPECT_EQ(rig.s.NODESTATE, state);
    }
  }
}

// Where the file system makes the node-lock file in place, another node may
// be between creating it and writing it: a file short of its three lines is a
// lock conflict, retried until the file is whole; then line 3 decides.
TEST(NodeLock, FileShortOfItsLinesIsALockConflictUntilItIsWhole) {
  struct Case {
    const char* title;
    Bytes holder;
    int code;  // -1: this node goes on
  };
  // Both cases start from the same one-line file and differ only in the number that arrives later.
  // Node 7 then finds its own number and goes on, while "12" turns it away with exit code 0.
  const Case cases[] = {{"this node's number", "7 ", -1}, {"another node's number", "12", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LockRig rig("7 ");
    rig.machine.dir.write("KRAVMSGS.NET", "12-22-2026\r\n");
    // The callback plays the other node. It runs from inside the pauses between retries, so it
    // must be set before the lock is tried. Three seconds is soon enough: 75 retries at least a
    // tenth of a second apart last 7.5 seconds or more.
    rig.machine.wait.at(3.0, [&] {
      rig.machine.dir.write("KRAVMSGS.NET", "12-22-2026\r\n09:58\r\n" + c.holder + "\r\n");
    });
    EXPECT_EQ(rig.take(), c.code) << rig.screen();
    // More than two opens prove that the short file was read again and not judged on first sight.
    EXPECT_GT(rig.files.count(morvane::testing::FileOperation::Open, "KRAVMSGS.NET"), 2);
    EXPECT_FALSE(shows(rig.screen(), "MV23")) << rig.screen();
    EXPECT_FALSE(rig.machine.dir.exists("MORVANE.ERR"));
  }
}

// The node that holds the door ends just as this one starts: its file is
// there for this node's create and gone by the reading. The door is free, so
// this node makes the file again and holds it; no failure, no log entry.
class HolderLeavesAfterTheCreate : public platform::FileSystem {
 public:
  // Only a reference is kept, so the wrapped file system must outlive this object.
  explicit HolderLeavesAfterTheCreate(platform::FileSystem& inner) : inner_(inner) {}
  std::unique_ptr<platform::File> open(const Bytes& name,
                                       const platform::OpenRequest& request) override {
    return inner_.open(name, request);
  }
  bool create_exclusive(const Bytes& name, platform::BytesView contents) override {
    // The create has to fail before the file is removed. Removed earlier, the file would not be in
    // the way, the create would succeed at once and the gap under test would never occur.
    const bool made = inner_.create_exclusive(name, contents);
    // Only the first failed create takes the file away. After that, calls pass through unchanged.
    if (!made && !left_) {
      left_ = true;
      inner_.remove(name);  // the other node's DOOR_EXIT
    }
    return made;
  }
  bool find_first(const Bytes& pattern) override { return inner_.find_first(pattern); }
  void remove(const Bytes& name) override { inner_.remove(name); }

 private:
  platform::FileSystem& inner_;
  bool left_ = false;
};

TEST(NodeLock, AFileGoneBetweenTheCreateAndTheReadingIsMadeAgain) {
  std::unique_ptr<platform::FileSystem> real = platform::make_linux_file_system();
  // The machine works through this file system by pointer, so both it and the real one are
  // declared first and are destroyed last.
  HolderLeavesAfterTheCreate files(*real);
  morvane::testing::FakeMachine machine(&files);
  toolkit::Session s(machine.pc);
  prepare(s, "7 ");
  machine.dir.write("KRAVMSGS.NET", "12-22-2026\r\n09:58\r\n12\r\n");
  ASSERT_EQ(morvane::testing::exit_code_of([&] { toolkit::take_node_lock(s); }), -1)
      << machine.screen.text();
  EXPECT_EQ(s.NODESTATE, 2);
  // The time 10:00 and node "7 " show a newly made file. The one that was in the way said 09:58
  // and "12".
  EXPECT_EQ(machine.dir.read("KRAVMSGS.NET"), "12-22-2026\r\n10:00\r\n7 \r\n");
  EXPECT_FALSE(machine.dir.exists("MORVANE.ERR"));
  EXPECT_EQ(machine.screen.text().find("MV"), std::string::npos) << machine.screen.text();
}

// Three planned failures and one success make four lock attempts. RETRIES still reads 3
// afterwards: taking the lock does not set it back to 0, as sending a line does.
TEST(NodeLock, LockConflictsThatClearAreRetried) {
  LockRig rig("5 ");
  rig.files.fail(morvane::testing::FileOperation::Lock, "KRAVMSGS.NET",
                 platform::failure::kPermissionDenied, 3);
  ASSERT_EQ(rig.take(), -1) << rig.screen();
  EXPECT_EQ(rig.s.NODESTATE, 2);
  EXPECT_EQ(rig.s.RETRIES, 3);
  EXPECT_EQ(rig.files.count(morvane::testing::FileOperation::Lock, "KRAVMSGS.NET"), 4);
}

// A conflict that never clears: 75 retries one tenth apart, then MV23 on the
// local screen only (even with the line open) and the end at once.
TEST(NodeLock, LockConflictsThatDoNotClearAreReported) {
  LockRig rig("5 ");
  rig.s.LOCALMODE = 0;
  rig.s.COMPORT_S = "1";
  rig.s.PORTSPEED_S = "2400 ";
  toolkit::open_port(rig.s);
  // This check gives the later one its meaning: the line is open and could carry the report, yet
  // nothing may be sent on it.
  ASSERT_EQ(rig.s.USEPUT, 1);
  rig.files.fail(morvane::testing::FileOperation::Lock, "KRAVMSGS.NET",
                 platform::failure::kPermissionDenied, morvane::testing::FaultyFileSystem::kAlways);
  EXPECT_EQ(rig.take(), 0);
  // The first attempt plus 75 retries makes 76.
  EXPECT_EQ(rig.files.count(morvane::testing::FileOperation::Lock, "KRAVMSGS.NET"), 76);
  std::string screen = rig.screen();
  EXPECT_EQ(rig.machine.screen.row_text(1).substr(0, 22), "MV23: File Lock Error ") << screen;
  // 70 is the number of the permission-denied failure planned above. The same number goes into the
  // log file.
  EXPECT_TRUE(shows(screen, "Error  70 in line  60046")) << screen;
  EXPECT_TRUE(shows(screen, "MV12: Initialization Error in INITIALIZE SUB")) << screen;
  EXPECT_TRUE(shows(screen, "MV15: Error in COM port opening sequences.")) << screen;
  // The closing text is missing because this end does not pass through DOOR_CLOSE, unlike a
  // refusal, which shows it.
  EXPECT_FALSE(shows(screen, "Thank you for using"));
  EXPECT_TRUE(rig.machine.line.sent().empty()) << rig.machine.line.sent();
  // This run created the file, so its end removes it again.
  EXPECT_FALSE(rig.lock_exists());
  EXPECT_TRUE(shows(rig.machine.dir.read("MORVANE.ERR"), "Sub Error  70 At Line  60046"));
}

// Nodes started in the same moment, each its own program over one folder:
// exactly one holds the door, and the file names it.
TEST(NodeLock, ManyNodesStartingAtOnceExactlyOneHoldsTheDoor) {
  constexpr int kNodes = 12;
  // These exit codes differ from each other, from 0 and from the starting value 30, so a child
  // that ends in some other way is counted neither as holder nor as refused.
  constexpr int kHolds = 10;
  constexpr int kRefused = 20;
  morvane::testing::FakeMachine parent;
  const std::filesystem::path folder = parent.dir.path();
  for (int round = 0; round < 5; ++round) {
    int gate[2];
    // The pipe is a starting gate. Nothing is written to it: a child's read returns only at end of
    // file, which comes when the last copy of the write end is closed.
    ASSERT_EQ(pipe(gate), 0);
    std::map<pid_t, int> nodes;
    for (int node = 1; node <= kNodes; ++node) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // Each child inherits the write end. If it kept its copy open, its own read and those of
        // the other children would wait forever.
        close(gate[1]);
        char byte;
        while (read(gate[0], &byte, 1) > 0) {
        }  // all children go at once when the gate closes
        int result = 30;
        {
          // The machine lives in an inner block so that its destructor runs before _exit, which
          // would skip it.
          morvane::testing::FakeMachine machine;
          std::filesystem::path own = machine.dir.path();
          // The lock file's name has no path, so the current folder decides which file is meant.
          // Moving to the parent's folder makes all the children compete for one file; each goes
          // back to its own folder before its machine is destroyed.
          std::filesystem::current_path(folder);
          toolkit::Session s(machine.pc);
          Bytes node_text = std::to_string(node);
          if (node < 10) node_text += ' ';
          prepare(s, node_text);
          int code = morvane::testing::exit_code_of([&] { toolkit::take_node_lock(s); });
          // Code and state are checked together. A run that returned without holding the door fits
          // neither line and keeps 30, which makes the counts below come out wrong.
          if (code == -1 && s.NODESTATE == 2) result = kHolds;
          if (code == 0 && s.NODESTATE == 0) result = kRefused;
          std::filesystem::current_path(own);
        }
        // The child must stop here. Going on would carry it into the parent's loop, and a normal
        // exit would run the parent's exit handlers a second time.
        _exit(result);
      }
      nodes[pid] = node;
    }
    close(gate[0]);
    // This opens the gate. It comes after the loop, so no child can start before the last one has
    // been forked.
    close(gate[1]);
    int holders = 0;
    int refused = 0;
    int holder = 0;
    for (auto [pid, node] : nodes) {
      int status = 0;
      // The holder ends without closing the door, so its file stays. A slow child is therefore
      // still refused after the holder has exited, and the parent can read the file once all are
      // done.
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == kHolds) {
        ++holders;
        holder = node;
      } else if (WEXITSTATUS(status) == kRefused) {
        ++refused;
      }
    }
    EXPECT_EQ(holders, 1) << "round " << round;
    EXPECT_EQ(refused, kNodes - 1) << "round " << round;
    Bytes file = parent.dir.read("KRAVMSGS.NET");
    Bytes expected_node = std::to_string(holder) + (holder < 10 ? " " : "");
    // The file must end with the holder's number and CR LF. For node 7 it is 23 characters long,
    // and 23 - 2 - 2 = 19 is where "7 " begins.
    EXPECT_EQ(file.substr(file.size() - expected_node.size() - 2), expected_node + "\r\n");
    // Each round has to start with no file, or the number left by this round's holder would decide
    // the next one.
    std::filesystem::remove(parent.dir.file("KRAVMSGS.NET"));
  }
}

}  // namespace
