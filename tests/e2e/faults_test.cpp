// The faults found when the programs were measured and run on real boards,
// each with the case that showed it, judged by what the sysop, the caller and
// the board see afterwards: the screens, standard error, the board's files
// and the exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/test_board.h"

namespace {

using testing_support::ChildProcess;
using testing_support::ChildSetup;
using testing_support::expect_exit;
using testing_support::kRunTimeoutMs;
using testing_support::Pipe;
using testing_support::remote_caller;
using testing_support::SocketPair;
using testing_support::TempDir;
using testing_support::TestBoard;

ChildSetup door_setup(const TempDir& dir, const std::vector<std::string>& settings,
                      std::vector<std::pair<int, int>> descriptors,
                      const std::vector<std::string>& words = {"KRAVMSGS.CFG"}) {
  return testing_support::door_setup(MORVANE_KRAVMSGS, dir, settings, std::move(descriptors),
                                     words);
}

// Under inetd the caller's socket is standard input, output and error at
// once. A run refused at start-up, or ended by a report while starting, left
// its local screen's text on standard output: straight to the caller. The
// caller now gets nothing, whichever setting names the line.
TEST(FaultsCallersSocketOnStandardOutput, RefusedStartUpSendsTheCallerNothing) {
  struct Layout {
    const char* title;
    std::string setting;
    std::vector<int> socket_descriptors;  // where the door finds the caller's socket
  };
  const Layout layouts[] = {
      {"inetd: MORVANE_SOCKET=0, the socket on 0, 1 and 2", "MORVANE_SOCKET=0", {0, 1, 2}},
      {"MORVANE_SOCKET=3, standard output the same socket", "MORVANE_SOCKET=3", {3, 1}},
  };
  struct Ending {
    const char* title;
    std::vector<std::string> words;
    std::size_t data_items;  // PCBOARD.DAT cut short ends the start-up in a report
    int code;
  };
  const Ending endings[] = {
      {"no configuration file named", {}, 0, 16},
      {"a report while starting", {"KRAVMSGS.CFG"}, 149, 0},
  };
  for (const Layout& layout : layouts) {
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string(layout.title) + ", " + ending.title);
      TempDir dir;
      TestBoard board;
      remote_caller(board);
      if (ending.data_items != 0) board.data.items.resize(ending.data_items);
      board.write(dir);
      SocketPair line;
      ASSERT_GE(line.caller.get(), 0);
      std::vector<std::pair<int, int>> descriptors;
      for (int fd : layout.socket_descriptors) descriptors.push_back({fd, line.door.get()});
      ChildProcess door(door_setup(dir, {layout.setting}, descriptors, ending.words));
      ASSERT_TRUE(door.started());
      line.door.reset();
      door.collect(line.caller.get());
      expect_exit(door.wait(kRunTimeoutMs), ending.code);
      EXPECT_EQ(door.collected(line.caller.get()), "") << "the caller got the sysop's text";
    }
  }
}

}  // namespace
