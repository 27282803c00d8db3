// The node lock: the node-lock file's life, refusal by a live holder, a file
// left by a run that has ended taken over by any node, one of this node's
// live run taken from it, the lost carrier, nodes racing for it, and lock
// conflicts.
#include "morvane/toolkit/node_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/testing/fake_files.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/port_open.h"
#include "morvane/toolkit/startup.h"
#include "tests/support/racing_children.h"
#include "tests/support/test_board.h"
#include "tests/support/text_checks.h"

namespace {

using morvane::Bytes;
using morvane::platform::FileClaim;
using morvane::testing::FileOperation;
using morvane::testing_support::shows;
using morvane::testing_support::StartupRig;

const Bytes kName = "KRAVMSGS.NET";

// The session of a door that uses the node lock, on node `node`, standing at
// the port and node-lock step of start-up on a network board.
void prepare(morvane::toolkit::Session& s, const Bytes& node) {
  morvane::toolkit::CLOCK_READ(s);
  morvane::toolkit::set_start_values(s);
  s.PROGNAME_S = "KravMsgs";
  s.PROGB_S = "KRAVMSGS.";
  s.BBSNAME_S = "Test Board";
  s.BBSTYPE_S = "PCBoard";
  s.NODESTATE = morvane::toolkit::node_state::kOneNodeAtATime;
  s.NETWORK = 1;
  s.LOCALMODE = 1;
  s.SCREENON = 1;
  s.NODE_S = node;
  s.ERRMODE = morvane::toolkit::error_mode::kRetryLocks;  // as the USERS step leaves it
}

struct LockRig : StartupRig {
  explicit LockRig(const Bytes& node = "7 ") { prepare(s, node); }
  // take_node_lock; the exit code, or -1 when it returned.
  int take() {
    return morvane::testing::exit_code_of([&] { morvane::toolkit::take_node_lock(s); });
  }
  // Opens the caller's line on COM1, carrier present.
  void caller_on_the_line() {
    s.LOCALMODE = 0;
    s.COMPORT_S = "1";
    s.MCRPORT = 0x3FC;
    s.MSRPORT = 0x3FE;
    s.PORTSPEED_S = "2400 ";
    s.GRMODE_S = "N";
    morvane::toolkit::open_port(s);
  }
  Bytes lock_file() const { return machine.dir.read(kName); }
  bool lock_exists() const { return machine.dir.exists(kName); }
};

// Another node's run, alive and holding the node-lock file: a file layer of
// its own (an open file of its own, as another process has), in the folder.
struct LiveHolder {
  explicit LiveHolder(const Bytes& contents) {
    EXPECT_EQ(files->claim(kName, contents).outcome, FileClaim::Outcome::kCreated);
  }
  void ends() { files.reset(); }  // as SIGKILL ends it: the file stays
  void leaves() { files->release(kName); }
  std::unique_ptr<morvane::platform::FileSystem> files =
      morvane::platform::make_linux_file_system();
};

TEST(NodeLock, FirstNodeCreatesTheFileAndDeletesItAtTheEnd) {
  LockRig rig("7 ");
  ASSERT_EQ(rig.take(), -1) << rig.screen();
  EXPECT_EQ(rig.s.NODESTATE, 2);
  EXPECT_EQ(rig.lock_file(), "12-22-2026\r\n10:00\r\n7 \r\n");
  EXPECT_EQ(rig.files.count(FileOperation::Claim, kName), 1);
  EXPECT_TRUE(rig.machine.process.standard_error.empty());
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(rig.s); }), 0);
  EXPECT_FALSE(rig.lock_exists());
  EXPECT_EQ(rig.files.count(FileOperation::Release, kName), 1);
}

// A file whose run has ended (SIGKILL, a crash, a power loss; a version
// before this one, which took it over only on the same node): any node takes
// it over, whatever it holds, rewrites it as its own, says so on standard
// error and removes it at its end.
TEST(NodeLock, AFileLeftByARunThatHasEndedIsTakenOverByAnyNode) {
  struct Case {
    const char* title;
    Bytes left;
    std::string told;
  };
  const std::string told = "KRAVMSGS.NET: left by ";
  const std::string ended = " run, which has ended; this run takes the door";
  const Case cases[] = {
      {"this node's", "01-01-2026\r\n09:00\r\n3 \r\n", told + "node \"3\"'s" + ended},
      {"another node's", "12-22-2026\r\n09:58\r\n12\r\n", told + "node \"12\"'s" + ended},
      {"short of its lines", "12-22-2026\r\n", told + "a" + ended},
      {"empty (a power loss)", "", told + "a" + ended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LockRig rig("3 ");
    LiveHolder holder(c.left);
    holder.ends();
    ASSERT_EQ(rig.take(), -1) << rig.screen();
    EXPECT_EQ(rig.s.NODESTATE, 2);
    EXPECT_EQ(rig.lock_file(), "12-22-2026\r\n10:00\r\n3 \r\n");
    EXPECT_EQ(rig.machine.process.standard_error, std::vector<std::string>{c.told});
    EXPECT_FALSE(shows(rig.screen(), "The other node")) << rig.screen();
    EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(rig.s); }), 0);
    EXPECT_FALSE(rig.lock_exists());
  }
}

TEST(NodeLock, AnotherNodeHoldingItIsRefusedAndItsFileKept) {
  LockRig rig("3 ");
  const Bytes theirs = "12-22-2026\r\n09:58\r\n12\r\n";
  LiveHolder holder(theirs);
  EXPECT_EQ(rig.take(), 0);
  std::string screen = rig.screen();
  EXPECT_TRUE(
      shows(screen, "The other node is using this DOOR . . .\nPlease try again later . . ."))
      << screen;
  EXPECT_TRUE(shows(screen, "Thank you for using")) << screen;  // closed through DOOR_CLOSE
  EXPECT_EQ(rig.machine.process.standard_error,
            std::vector<std::string>{"KRAVMSGS.NET: node \"12\" is using the door"});
  EXPECT_EQ(rig.s.NODESTATE, 0);
  EXPECT_EQ(rig.lock_file(), theirs);
  EXPECT_EQ(rig.files.count(FileOperation::Release) + rig.files.count(FileOperation::Remove), 0);
}

TEST(NodeLock, RefusalReachesTheCallerOnTheLine) {
  LockRig rig("3 ");
  LiveHolder holder("12-22-2026\r\n09:58\r\n12\r\n");
  rig.caller_on_the_line();
  EXPECT_EQ(rig.take(), 0);
  EXPECT_TRUE(shows(rig.machine.line.sent(),
                    "\r\nThe other node is using this DOOR . . .\r\nPlease try again later . . ."
                    "\r\n\r\n"))
      << rig.machine.line.sent();
}

TEST(NodeLock, NotLookedAtWithoutNetworkOrWhenSwitchedOff) {
  for (int network : {0, 1}) {
    for (int state : {0, 1}) {
      if (network == 1 && state == 0) continue;
      LockRig rig;
      rig.s.NETWORK = network;
      rig.s.NODESTATE = state;
      rig.machine.dir.write(kName, "12-22-2026\r\n09:58\r\n12\r\n");
      rig.files.clear_events();
      ASSERT_EQ(rig.take(), -1);
      EXPECT_TRUE(rig.files.events().empty()) << network << state;
      EXPECT_EQ(rig.s.NODESTATE, state);
    }
  }
}

// A live holder's file that is not yet whole (made in place, where the file
// system refuses links): a lock conflict, retried, until the file is whole,
// or free; no failure report, no log entry.
TEST(NodeLock, ALiveHoldersFileNotYetWholeIsWaitedFor) {
  struct Case {
    const char* title;
    std::function<void(morvane::testing::TempDir&, LiveHolder&)> after_three_seconds;
    int code;  // -1: this node goes on
  };
  const Case cases[] = {
      {"then whole naming another node",
       [](morvane::testing::TempDir& dir, LiveHolder&) {
         dir.write(kName, "12-22-2026\r\n09:58\r\n12\r\n");
       },
       0},
      {"then its run ends", [](morvane::testing::TempDir&, LiveHolder& holder) { holder.ends(); },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LockRig rig("7 ");
    LiveHolder holder("12-22-2026\r\n");
    rig.machine.wait.at(3.0, [&] { c.after_three_seconds(rig.machine.dir, holder); });
    EXPECT_EQ(rig.take(), c.code) << rig.screen();
    EXPECT_GT(rig.files.count(FileOperation::Claim, kName), 2);
    EXPECT_FALSE(shows(rig.screen(), "MV23")) << rig.screen();
    EXPECT_FALSE(rig.machine.dir.exists("MORVANE.ERR"));
    if (c.code == -1) {
      EXPECT_EQ(rig.lock_file(), "12-22-2026\r\n10:00\r\n7 \r\n");
    }
  }
}

// This node's earlier run still holds the file (its caller's run on its way
// out after the hang-up, or the board started the door twice on one node):
// this run goes on at once, its own file in the name's place, and says so.
// However the earlier run then ends, its last step or SIGKILL, it leaves
// this run's file alone, which keeps the other nodes out until this run
// ends.
TEST(NodeLock, ALiveRunOfThisNodeIsTakenOverAtOnce) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the earlier run killed" : "the earlier run leaves");
    LockRig rig("7 ");
    LiveHolder earlier("12-22-2026\r\n09:58\r\n7 \r\n");
    ASSERT_EQ(rig.take(), -1) << rig.screen();
    EXPECT_EQ(rig.machine.clock.monotonic_ms(), 0) << "no wait";
    EXPECT_EQ(rig.s.NODESTATE, 2);
    EXPECT_EQ(rig.lock_file(), "12-22-2026\r\n10:00\r\n7 \r\n");
    EXPECT_EQ(rig.machine.process.standard_error,
              std::vector<std::string>{"KRAVMSGS.NET: held by this node's run before this one, "
                                       "which still runs; this run takes the door"});
    EXPECT_FALSE(shows(rig.screen(), "The other node")) << rig.screen();
    if (killed)
      earlier.ends();
    else
      earlier.leaves();
    EXPECT_EQ(rig.lock_file(), "12-22-2026\r\n10:00\r\n7 \r\n");
    // Held still: another node's look finds it so.
    std::unique_ptr<morvane::platform::FileSystem> other =
        morvane::platform::make_linux_file_system();
    EXPECT_EQ(other->claim(kName, "12-22-2026\r\n10:01\r\n12\r\n").outcome,
              FileClaim::Outcome::kHeldElsewhere);
    EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(rig.s); }), 0);
    EXPECT_FALSE(rig.lock_exists());
  }
}

// The node that holds the door ends just as this one starts: its file is
// there for this node's create and gone by the look. The door is free, so
// this node claims it again and holds it; no failure, no log entry.
class HolderLeavesAfterTheCreate : public morvane::testing::FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  FileClaim claim(const Bytes& name, morvane::BytesView contents) override {
    if (left_) return FaultyFileSystem::claim(name, contents);
    left_ = true;
    return {FileClaim::Outcome::kGone, {}};
  }

 private:
  bool left_ = false;
};

TEST(NodeLock, AFileGoneBetweenTheCreateAndTheLookIsClaimedAgain) {
  std::unique_ptr<morvane::platform::FileSystem> real = morvane::platform::make_linux_file_system();
  HolderLeavesAfterTheCreate files(*real);
  morvane::testing::FakeMachine machine(&files);
  morvane::toolkit::Session s(machine.pc);
  prepare(s, "7 ");
  ASSERT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::take_node_lock(s); }), -1)
      << machine.screen.text();
  EXPECT_EQ(s.NODESTATE, 2);
  EXPECT_EQ(machine.dir.read(kName), "12-22-2026\r\n10:00\r\n7 \r\n");
  EXPECT_FALSE(machine.dir.exists("MORVANE.ERR"));
  EXPECT_EQ(machine.screen.text().find("MV"), std::string::npos) << machine.screen.text();
}

TEST(NodeLock, LockConflictsThatClearAreRetried) {
  LockRig rig("5 ");
  rig.files.fail(FileOperation::Claim, kName, morvane::platform::failure::kPermissionDenied, 3);
  ASSERT_EQ(rig.take(), -1) << rig.screen();
  EXPECT_EQ(rig.s.NODESTATE, 2);
  EXPECT_EQ(rig.s.RETRIES, 3);
  EXPECT_EQ(rig.files.count(FileOperation::Claim, kName), 4);
}

// A live holder's file that never becomes whole: 75 retries, each after a
// pause to the next second of the clock, then MV23 on the local screen only
// (even with the line open) and the end at once; the file stays that run's.
TEST(NodeLock, LockConflictsThatDoNotClearAreReported) {
  LockRig rig("5 ");
  const Bytes held = "12-22-2026\r\n";
  LiveHolder holder(held);
  rig.caller_on_the_line();
  ASSERT_EQ(rig.s.USEPUT, 1);
  EXPECT_EQ(rig.take(), 0);
  EXPECT_EQ(rig.files.count(FileOperation::Claim, kName), 76);
  EXPECT_EQ(rig.machine.clock.monotonic_ms(), 75'000) << "a second apart";
  std::string screen = rig.screen();
  EXPECT_EQ(rig.machine.screen.row_text(1).substr(0, 22), "MV23: File Lock Error ") << screen;
  EXPECT_TRUE(shows(screen, "Error  70 in line  60046")) << screen;
  EXPECT_TRUE(shows(screen, "MV12: Initialization Error in INITIALIZE SUB")) << screen;
  EXPECT_TRUE(shows(screen, "MV15: Error in COM port opening sequences.")) << screen;
  EXPECT_FALSE(shows(screen, "Thank you for using"));
  EXPECT_TRUE(rig.machine.line.sent().empty()) << rig.machine.line.sent();
  EXPECT_EQ(rig.lock_file(), held);
  EXPECT_TRUE(shows(rig.machine.dir.read("MORVANE.ERR"), "Sub Error  70 At Line  60046"));
}

// A caller who hangs up ends the run at once, and the door is free again
// for the other nodes.
TEST(NodeLock, ALostCarrierRemovesTheFile) {
  LockRig rig("7 ");
  rig.caller_on_the_line();
  ASSERT_EQ(rig.take(), -1) << rig.screen();
  ASSERT_TRUE(rig.lock_exists());
  rig.machine.line.set_carrier(false);
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::CARRIER_CHECK(rig.s); }), 0);
  EXPECT_TRUE(shows(rig.screen(), "Carrier Lost...... Returning to Test Board")) << rig.screen();
  EXPECT_FALSE(rig.lock_exists());
  EXPECT_EQ(rig.s.NODESTATE, 0);
}

// Nodes started in the same moment, each its own program over one folder,
// onto no file and onto one a killed run left: exactly one holds the door,
// the file names it, and every other is refused. Each holds what it got
// until all have looked.
TEST(NodeLock, ManyNodesStartingAtOnceExactlyOneHoldsTheDoor) {
  constexpr int kNodes = 12;
  morvane::testing::FakeMachine parent;
  const std::filesystem::path folder = parent.dir.path();
  for (int round = 0; round < 6; ++round) {
    if (round % 2 == 1) parent.dir.write("KRAVMSGS.NET", "12-22-2026\r\n09:00\r\n99\r\n");
    const std::vector<std::string> reports =
        morvane::testing_support::race_in_children(kNodes, [&](int child, const auto& report) {
          morvane::testing::FakeMachine machine;
          const std::filesystem::path own = machine.dir.path();
          std::filesystem::current_path(folder);
          morvane::toolkit::Session s(machine.pc);
          const int node = child + 1;
          prepare(s, std::to_string(node) + (node < 10 ? " " : ""));
          const int code =
              morvane::testing::exit_code_of([&] { morvane::toolkit::take_node_lock(s); });
          if (code == -1 && s.NODESTATE == 2)
            report("holds");
          else if (code == 0 && s.NODESTATE == 0)
            report("refused");
          else
            report("exit code " + std::to_string(code));
          std::filesystem::current_path(own);
        });
    int holders = 0;
    int refused = 0;
    int holder = 0;
    for (int child = 0; child < kNodes; ++child) {
      const std::string& report = reports[static_cast<std::size_t>(child)];
      if (report == "holds") {
        ++holders;
        holder = child + 1;
      } else if (report == "refused") {
        ++refused;
      } else {
        ADD_FAILURE() << "round " << round << ", node " << child + 1 << ": " << report;
      }
    }
    EXPECT_EQ(holders, 1) << "round " << round;
    EXPECT_EQ(refused, kNodes - 1) << "round " << round;
    Bytes file = parent.dir.read("KRAVMSGS.NET");
    Bytes expected_node = std::to_string(holder) + (holder < 10 ? " " : "");
    EXPECT_EQ(file.substr(file.size() - expected_node.size() - 2), expected_node + "\r\n");
    std::filesystem::remove(parent.dir.file("KRAVMSGS.NET"));
  }
}

}  // namespace
