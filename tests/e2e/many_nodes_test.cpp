// Fifty nodes of one board starting at once in the door's shared folder, as
// a busy board does: the node lock lets exactly one of them in, also after a
// holder that was killed, and fifty
// runs ending in a failure report at the same moment leave fifty whole lines
// in the one MORVANE.ERR. (Fifty KRAVCHEK FLAGON at once, exactly one of
// them getting exit code 0, is KravchekRace in kravchek_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/test_board.h"

namespace {

using morvane::testing::TempDir;
using morvane::testing_support::ChildProcess;
using morvane::testing_support::expect_exit;
using morvane::testing_support::kRunTimeoutMs;
using morvane::testing_support::SocketPair;
using morvane::testing_support::TestBoard;

constexpr int kNodes = 50;

// One node of the board: its own PCBOARD.SYS, PCBOARD.DAT, USERS and
// configuration file in a folder of its own, its caller on a socket, and the
// door run in the folder all the nodes share.
struct Node {
  Node(int number, const morvane::testing::TempDir& shared, const char* program, bool network,
       std::size_t items)
      : board_folder(std::make_unique<morvane::testing::TempDir>()) {
    TestBoard board;
    morvane::testing_support::remote_caller(board);
    board.drop.node = static_cast<std::uint8_t>(number);
    if (network) board.data.item(90) = "-1";
    if (items != 0) board.data.items.resize(items);
    board.write(*board_folder);
    door = std::make_unique<ChildProcess>(morvane::testing_support::door_setup(
        program, shared, {"MORVANE_SOCKET=3"}, {{3, line.door.get()}},
        {board_folder->file("KRAVMSGS.CFG")}));
    line.door.reset();
    door->collect(line.caller.get());
  }
  const std::string& stream() const { return door->collected(line.caller.get()); }

  std::unique_ptr<morvane::testing::TempDir> board_folder;
  SocketPair line;
  std::unique_ptr<ChildProcess> door;
};

std::vector<std::string> names_in(const morvane::testing::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : morvane::testing_support::folder_snapshot(dir))
    names.push_back(entry.first);
  return names;
}

// Nodes 1 to 50 start the example door, which takes the node lock on a board
// of several nodes: one shows its menu, every other one tells its caller that
// the other node is using the door and says goodbye. When the one in goes,
// the node-lock file goes with it and nothing is left in the shared folder.
// So it is onto a folder with no node-lock file, and onto the file of a run
// that was killed while it held the door (node 51, SIGKILL at its menu): the
// one in takes that over.
TEST(ManyNodes, OnTheNodeLockExactlyOneProceeds) {
  const std::string menu = "Your choice ";
  const std::string refused = "The other node is using this DOOR . . .";
  for (const bool killed_holder : {false, true}) {
    SCOPED_TRACE(killed_holder ? "after a killed holder" : "no file");
    morvane::testing::TempDir shared;
    if (killed_holder) {
      Node holder(kNodes + 1, shared, MORVANE_DEMO, true, 0);
      ASSERT_TRUE(holder.door->read_until_collected(holder.line.caller.get(), menu, kRunTimeoutMs));
      holder.door->send_signal(SIGKILL);
      holder.door->wait(kRunTimeoutMs);
      ASSERT_EQ(names_in(shared), std::vector<std::string>{"MORVDEMO.NET"});
    }
    std::vector<std::unique_ptr<Node>> nodes;
    for (int number = 1; number <= kNodes; ++number)
      nodes.push_back(std::make_unique<Node>(number, shared, MORVANE_DEMO, true, 0));
    Node* inside = nullptr;
    int refusals = 0;
    for (auto& node : nodes) {
      ASSERT_TRUE(node->door->started());
      ASSERT_TRUE(node->door->read_until(
          [&] {
            return node->stream().find(menu) != std::string::npos ||
                   node->stream().find(refused) != std::string::npos;
          },
          kRunTimeoutMs))
          << node->stream();
      if (node->stream().find(menu) != std::string::npos) {
        EXPECT_EQ(inside, nullptr) << "two nodes are in the door";
        inside = node.get();
      } else {
        ++refusals;
      }
    }
    ASSERT_NE(inside, nullptr) << "no node got in";
    EXPECT_EQ(refusals, kNodes - 1);
    morvane::testing_support::send_all(inside->line.caller.get(), "Q");
    for (auto& node : nodes) {
      expect_exit(node->door->wait(kRunTimeoutMs), 0);
      EXPECT_NE(node->stream().find(" reloads . . ."), std::string::npos) << "no farewell";
    }
    EXPECT_TRUE(names_in(shared).empty()) << "left in the shared folder: " << names_in(shared)[0];
  }
}

// Fifty nodes whose PCBOARD.DAT is cut short all end in a failure report at
// the same moment, each appending its entry to the one MORVANE.ERR of the
// shared folder: fifty whole lines, none cut into or mixed with another.
TEST(ManyNodes, FiftyFailingRunsLeaveFiftyWholeLogLines) {
  morvane::testing::TempDir shared;
  std::vector<std::unique_ptr<Node>> nodes;
  for (int number = 1; number <= kNodes; ++number)
    nodes.push_back(std::make_unique<Node>(number, shared, MORVANE_KRAVMSGS, false, 149));
  for (auto& node : nodes) {
    ASSERT_TRUE(node->door->started());
    expect_exit(node->door->wait(kRunTimeoutMs), 0);
  }
  const std::string log = shared.read("MORVANE.ERR");
  int lines = 0;
  std::size_t whole = 0;  // the log up to here is whole entries, one after another
  for (;;) {
    const std::string_view rest = std::string_view(log).substr(whole);
    const std::size_t length = morvane::testing_support::log_entry_at(
        rest, "KravMsgs MORVNE35 Sub Error  62 At Line  60044");
    if (length == 0 || rest.substr(length, 2) != "\r\n") break;
    whole += length + 2;
    ++lines;
  }
  EXPECT_EQ(lines, kNodes);
  EXPECT_EQ(whole, log.size()) << log;
}

}  // namespace
