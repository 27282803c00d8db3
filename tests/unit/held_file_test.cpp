// Held files on the real file system (the node-lock file): made complete in
// one step, with links and where they are refused; one creator of many; a
// live holder seen by the others; a file whose holder has ended taken over,
// by exactly one of many; a live holder's taken from it as seen; released; a
// signal in the middle of the making.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/platform/files/files.h"
#include "morvane/platform/files/held_file_linux.h"
#include "morvane/platform/process/signal_removals_linux.h"
#include "morvane/platform/process/signals_linux.h"
#include "morvane/testing/fake_machine.h"
#include "tests/support/line_probe.h"
#include "tests/support/racing_children.h"

namespace {

using morvane::Bytes;
using morvane::platform::FileClaim;
using morvane::testing::TempDir;
using Outcome = morvane::platform::FileClaim::Outcome;
using morvane::testing_support::failure_of;

int refuse_links(const char*, const char*) {
  errno = EPERM;
  return -1;
}

std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  return names;
}

// The claim of another process, which then ends as `end` says.
enum class HolderEnd { kExits, kKilled };

void claimed_by_a_process_that_ends(const TempDir& dir, const Bytes& contents, HolderEnd end) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto own = morvane::platform::make_linux_file_system();
    if (own->claim("KRAVMSGS.NET", contents).outcome != Outcome::kCreated) _exit(1);
    if (end == HolderEnd::kKilled) ::kill(::getpid(), SIGKILL);
    _exit(0);  // without its release: the file stays
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(end == HolderEnd::kKilled ? WIFSIGNALED(status)
                                        : WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(dir.exists("KRAVMSGS.NET"));
}

class HeldFileTest : public ::testing::Test {
 protected:
  TempDir dir;  // the current directory while the test runs
  std::unique_ptr<morvane::platform::FileSystem> files =
      morvane::platform::make_linux_file_system();
};

TEST_F(HeldFileTest, MadeOnceAndSeenHeldByEveryOtherOpen) {
  EXPECT_EQ(files->claim("KRAVMSGS.NET", "node 1\r\n").outcome, Outcome::kCreated);
  auto other = morvane::platform::make_linux_file_system();
  for (const Bytes name : {"KRAVMSGS.NET", "kravmsgs.net"}) {  // another case is the same file
    FileClaim seen = other->claim(name, "node 2\r\n");
    EXPECT_EQ(seen.outcome, Outcome::kHeldElsewhere) << name;
    EXPECT_EQ(seen.contents, "node 1\r\n");
  }
  EXPECT_EQ(dir.read("KRAVMSGS.NET"), "node 1\r\n");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"KRAVMSGS.NET"});  // no temporary left
  EXPECT_EQ(failure_of([&] { files->claim("NOFOLDER/KRAVMSGS.NET", "x"); }), 76);
}

// A file system that refuses hard links (FAT, SMB without Unix extensions):
// the name is taken by an exclusive create, written whole under the lock;
// still one creator alone, held the same way, no temporary left.
TEST_F(HeldFileTest, WhereLinksAreRefusedTheFileIsMadeInPlace) {
  for (int refusal : {EPERM, EOPNOTSUPP, ENOSYS}) {
    SCOPED_TRACE(refusal);
    static int refused_with;
    refused_with = refusal;
    auto refuse = [](const char*, const char*) {
      errno = refused_with;
      return -1;
    };
    const std::string path = dir.file("KRAVMSGS.NET");
    morvane::platform::HeldFileClaim first =
        morvane::platform::claim_held_file(path, "node 1\r\n", refuse);
    EXPECT_EQ(first.claim.outcome, Outcome::kCreated);
    morvane::platform::HeldFileClaim second =
        morvane::platform::claim_held_file(path, "node 2\r\n", refuse);
    EXPECT_EQ(second.claim.outcome, Outcome::kHeldElsewhere);
    EXPECT_EQ(second.claim.contents, "node 1\r\n");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"KRAVMSGS.NET"});
    morvane::platform::release_held_file(path, first.held);
    EXPECT_FALSE(dir.exists("KRAVMSGS.NET"));
  }
}

// A temporary left by a run killed between its two steps goes with the next
// create in its folder once it is old; a fresh one (a run in the middle of
// its create) stays.
TEST_F(HeldFileTest, OldStrayTemporariesGoWithTheNextCreate) {
  dir.write(".morvane-othernode-123-0.tmp", "12-22-2026\r\n");
  dir.write(".morvane-othernode-124-0.tmp", "12-22-2026\r\n");
  dir.write(".morvane-notes", "a file of someone's own");
  const timespec two_hours_ago[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
  for (const char* name : {".morvane-othernode-123-0.tmp", ".morvane-notes"})
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(name).c_str(), two_hours_ago, 0), 0);
  EXPECT_EQ(files->claim("KRAVMSGS.NET", "node 1\r\n").outcome, Outcome::kCreated);
  EXPECT_FALSE(dir.exists(".morvane-othernode-123-0.tmp"));
  EXPECT_TRUE(dir.exists(".morvane-othernode-124-0.tmp"));
  EXPECT_TRUE(dir.exists(".morvane-notes"));
}

// However its holder ended, the file is taken over by the next claim: the
// ended run's contents come back, and the file holds the new ones.
TEST_F(HeldFileTest, AFileWhoseHolderHasEndedIsTakenOver) {
  struct Case {
    const char* title;
    std::function<void()> holder_ends;
  };
  const Case cases[] = {
      {"its process exited without its release",
       [&] { claimed_by_a_process_that_ends(dir, "node 1\r\n", HolderEnd::kExits); }},
      {"its process was killed",
       [&] { claimed_by_a_process_that_ends(dir, "node 1\r\n", HolderEnd::kKilled); }},
      {"its open file closed",
       [&] {
         auto own = morvane::platform::make_linux_file_system();
         EXPECT_EQ(own->claim("KRAVMSGS.NET", "node 1\r\n").outcome, Outcome::kCreated);
       }},
      {"it was never held (an older door, a power loss)",
       [&] { dir.write("KRAVMSGS.NET", "node 1\r\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    c.holder_ends();
    FileClaim claim = files->claim("KRAVMSGS.NET", "node 2\r\n");
    EXPECT_EQ(claim.outcome, Outcome::kTakenOver);
    EXPECT_EQ(claim.contents, "node 1\r\n");
    EXPECT_EQ(dir.read("KRAVMSGS.NET"), "node 2\r\n");
    auto other = morvane::platform::make_linux_file_system();
    EXPECT_EQ(other->claim("KRAVMSGS.NET", "node 3\r\n").outcome, Outcome::kHeldElsewhere);
    files->release("KRAVMSGS.NET");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{});
  }
}

// A file a live run holds is taken from it only as it was seen: then a new
// file, held by the taker, has the name, and the earlier holder's release
// leaves it alone; nothing else is left in the folder.
TEST_F(HeldFileTest, ALiveHoldersFileIsSupplantedOnlyAsSeen) {
  auto earlier = morvane::platform::make_linux_file_system();
  ASSERT_EQ(earlier->claim("KRAVMSGS.NET", "node 1, first\r\n").outcome, Outcome::kCreated);
  EXPECT_EQ(files->supplant("KRAVMSGS.NET", "node 1, again\r\n", "node 2\r\n").outcome,
            Outcome::kGone);
  EXPECT_EQ(dir.read("KRAVMSGS.NET"), "node 1, first\r\n");
  FileClaim claim = files->supplant("KRAVMSGS.NET", "node 1, again\r\n", "node 1, first\r\n");
  EXPECT_EQ(claim.outcome, Outcome::kTakenOver);
  EXPECT_EQ(claim.contents, "node 1, first\r\n");
  EXPECT_EQ(dir.read("KRAVMSGS.NET"), "node 1, again\r\n");
  earlier->release("KRAVMSGS.NET");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"KRAVMSGS.NET"});
  auto other = morvane::platform::make_linux_file_system();
  claim = other->claim("KRAVMSGS.NET", "node 2\r\n");
  EXPECT_EQ(claim.outcome, Outcome::kHeldElsewhere);
  EXPECT_EQ(claim.contents, "node 1, again\r\n");
  files->release("KRAVMSGS.NET");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{});
}

// The release removes the file this run holds, never one another node has
// put in its place since (the sysop deleted this run's by hand).
TEST_F(HeldFileTest, ReleaseRemovesOnlyTheFileHeld) {
  EXPECT_EQ(files->claim("KRAVMSGS.NET", "node 1\r\n").outcome, Outcome::kCreated);
  files->remove("KRAVMSGS.NET");
  auto other = morvane::platform::make_linux_file_system();
  EXPECT_EQ(other->claim("KRAVMSGS.NET", "node 2\r\n").outcome, Outcome::kCreated);
  files->release("KRAVMSGS.NET");
  EXPECT_EQ(dir.read("KRAVMSGS.NET"), "node 2\r\n");
  files->release("KRAVMSGS.NET");  // once let go of, nothing more
  EXPECT_EQ(dir.read("KRAVMSGS.NET"), "node 2\r\n");
}

// A file system that goes while it holds files (in tests; a run that ends
// without its last step) leaves them, and takes back their removal at an end
// signal: a signal afterwards removes none of them, and the few places for
// such removals are free again, so a later run's file still goes with it.
TEST_F(HeldFileTest, AFileSystemThatGoesLeavesItsFilesAndTakesBackTheirRemoval) {
  const std::vector<std::string> left = {"NODE1.NET", "NODE2.NET", "NODE3.NET", "NODE4.NET",
                                         "NODE5.NET"};
  for (const std::string& name : left) {
    auto gone = morvane::platform::make_linux_file_system();
    ASSERT_EQ(gone->claim(name, "node\r\n").outcome, Outcome::kCreated) << name;
  }
  EXPECT_EQ(files->claim("KRAVMSGS.NET", "node 1\r\n").outcome, Outcome::kCreated);
  morvane::platform::remove_armed_files();  // as an end signal's handler does
  for (const std::string& name : left) EXPECT_TRUE(dir.exists(name)) << name;
  EXPECT_FALSE(dir.exists("KRAVMSGS.NET")) << "the file held now goes at the signal";
}

// A symbolic link in the file's place is never followed: a take-over would
// rewrite the file it names.
TEST_F(HeldFileTest, ASymbolicLinkInItsPlaceIsRefused) {
  dir.write("precious", "a file of the sysop's\n");
  ASSERT_EQ(::symlink("precious", dir.file("KRAVMSGS.NET").c_str()), 0);
  EXPECT_EQ(failure_of([&] { files->claim("KRAVMSGS.NET", "node 1\r\n"); }), 64);
  EXPECT_EQ(dir.read("precious"), "a file of the sysop's\n");
}

// Claimants in processes of their own, started at once, onto no file and
// onto one whose holder has ended, with links and where they are refused:
// exactly one gets the file, and the others see it held. Made by a link, the
// file is whole and held from the moment it has its name, so it is created,
// never taken over, and seen whole. Made in place, another claimant can come
// between its create and its lock and take it over from its creator, or find
// it held and not yet written (which the node lock retries).
// Each keeps what it got until all have claimed.
TEST_F(HeldFileTest, OfManyClaimantsAtOnceExactlyOneGetsTheFile) {
  constexpr int kChildren = 16;
  for (int round = 0; round < 8; ++round) {
    const bool links_refused = round % 2 == 1;
    const bool left_by_an_ended_run = round % 4 >= 2;
    const Bytes name = "RACE" + std::to_string(round) + ".NET";
    if (left_by_an_ended_run) dir.write(name, "ended\r\n");
    const std::vector<std::string> reports =
        morvane::testing_support::race_in_children(kChildren, [&](int child, const auto& report) {
          const Bytes contents = "node " + std::to_string(child) + "\r\n";
          try {
            morvane::platform::HeldFileClaim claim = morvane::platform::claim_held_file(
                dir.file(name), contents, links_refused ? refuse_links : ::link);
            switch (claim.claim.outcome) {
              case Outcome::kCreated: return report("created");
              case Outcome::kTakenOver: return report("taken over");
              case Outcome::kHeldElsewhere:
                return report(claim.claim.contents.starts_with("node ") ? "held"
                                                                        : "held, not whole");
              case Outcome::kGone: return report("gone");
            }
          } catch (const morvane::platform::Failure& failure) {
            if (failure.number() == 70) return report("held");  // to be retried, held meanwhile
            report("failure " + std::to_string(failure.number()));
          }
        });
    int winners = 0;
    int holding = 0;
    int winner = -1;
    for (int child = 0; child < kChildren; ++child) {
      const std::string& report = reports[static_cast<std::size_t>(child)];
      const bool taken_over = report == "taken over";
      const bool created = report == "created";
      if (left_by_an_ended_run ? taken_over : created || (links_refused && taken_over)) {
        ++winners;
        winner = child;
      } else if (report == "held" || (links_refused && report == "held, not whole")) {
        ++holding;
      } else {
        ADD_FAILURE() << "round " << round << ", child " << child << ": " << report;
      }
    }
    EXPECT_EQ(winners, 1) << "round " << round;
    EXPECT_EQ(holding, kChildren - 1) << "round " << round;
    EXPECT_EQ(dir.read(name), "node " + std::to_string(winner) + "\r\n");
  }
  EXPECT_EQ(names_in(dir).size(), 8u);  // the eight files, no temporaries
}

// SIGTERM (or SIGINT, SIGHUP) in the middle of the making, between the
// temporary and its link, or before the exclusive create where links are
// refused: it waits until the file's removal is armed, then ends the run and
// the file goes with it; nothing is left in the folder.
TEST_F(HeldFileTest, ASignalInTheMiddleOfTheMakingLeavesNothing) {
  for (const bool links_refused : {false, true}) {
    for (const int number : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::to_string(links_refused) + " " + std::to_string(number));
      static int signal_number;
      signal_number = number;
      static bool refuse;
      refuse = links_refused;
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        morvane::platform::install_signal_handlers(false);
        auto signal_then_link = [](const char* existing, const char* new_name) {
          ::kill(::getpid(), signal_number);
          if (refuse) return refuse_links(existing, new_name);
          return ::link(existing, new_name);
        };
        morvane::platform::claim_held_file(dir.file("KRAVMSGS.NET"), "node 1\r\n",
                                           signal_then_link);
        _exit(0);  // not reached: the signal ends the run once the file is armed
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number);
      EXPECT_EQ(names_in(dir), std::vector<std::string>{});
    }
  }
}

}  // namespace
