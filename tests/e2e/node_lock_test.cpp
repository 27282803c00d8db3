// The node lock across the nodes of one board: however the example door's
// run on node 1 ends (its caller quits or hangs up, the board's SIGHUP,
// SIGTERM or SIGINT, SIGKILL at moments all along its run), the next caller,
// on node 2 in the same door folder, gets into the door; and once that one
// leaves, nothing is left in the folder.
//
// Each case is a pair of runs in a door folder of its own, and the pairs go
// in a pool, all served by one poll(); nothing here sleeps. The folders are
// kept until the end, and go in the reverse order of their making (each one
// is the test's current folder for a while, and gives the one before back).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/run_pool.h"
#include "tests/support/test_board.h"

namespace {

using morvane::testing::TempDir;
using morvane::testing_support::ChildProcess;
using morvane::testing_support::ExitStatus;
using morvane::testing_support::kRunTimeoutMs;

const std::string kPrompt = "Your choice ";
const std::string kRefused = "The other node is using this DOOR . . .";
const std::string kFarewellEnd = " reloads . . .";
constexpr std::size_t kAtThePrompt = static_cast<std::size_t>(-1);
constexpr std::size_t kPairsAtOnce = 24;

enum class End { kQuits, kHangsUp, kHangUpSignal, kTerminate, kInterrupt, kKill };

struct Plan {
  End end;
  std::size_t after = kAtThePrompt;  // bytes of the caller's stream before the end
};

std::string describe(const Plan& plan) {
  static const char* const ends[] = {
      "the caller quits", "the caller hangs up", "SIGHUP", "SIGTERM", "SIGINT", "SIGKILL"};
  return std::string(ends[static_cast<int>(plan.end)]) +
         (plan.after == kAtThePrompt ? " at the prompt"
                                     : " after byte " + std::to_string(plan.after));
}

// One run of the example door on node `node` of a board of several nodes:
// the node's files in a folder of its own, the door run in the door folder
// all nodes share, its caller on a socket (or, for the board's SIGHUP, on
// standard input and output).
class NodeRun {
 public:
  NodeRun(const TempDir& door_folder, const TempDir& node_folder, int node, bool on_stdio)
      : node_folder_(node_folder) {
    morvane::testing_support::TestBoard board;
    morvane::testing_support::remote_caller(board);
    board.drop.node = static_cast<std::uint8_t>(node);
    board.data.item(90) = "-1";
    board.write(node_folder_);
    std::vector<std::pair<int, int>> descriptors = {{2, errors_.write_end.get()}};
    std::vector<std::string> settings;
    if (on_stdio) {
      terminal_.emplace();
      descriptors.push_back({0, terminal_->terminal()});
      descriptors.push_back({1, terminal_->terminal()});
      settings.push_back("MORVANE_STDIO=1");
      caller_ = terminal_->controller();
    } else {
      descriptors.push_back({3, socket_.door.get()});
      settings.push_back("MORVANE_SOCKET=3");
      caller_ = socket_.caller.get();
    }
    door_.emplace(morvane::testing_support::door_setup(
        MORVANE_DEMO, door_folder, settings, descriptors, {node_folder_.file("KRAVMSGS.CFG")}));
    errors_.write_end.reset();
    socket_.door.reset();
    if (terminal_) terminal_->close_terminal();
    door_->collect(caller_);
    door_->collect(errors_.read_end.get());
  }

  ChildProcess& door() { return *door_; }
  bool over() const { return door_->status() && door_->watched_descriptors().empty(); }
  const std::string& stream() const { return door_->collected(caller_); }
  const std::string& errors() const { return door_->collected(errors_.read_end.get()); }
  bool shows(const std::string& text) const { return stream().find(text) != std::string::npos; }
  void type(const std::string& keys) {
    if (!door_->status()) ::send(caller_, keys.data(), keys.size(), MSG_NOSIGNAL);
  }
  void hang_up() { ::shutdown(caller_, SHUT_RDWR); }

 private:
  const TempDir& node_folder_;
  morvane::testing_support::Pipe errors_;
  morvane::testing_support::SocketPair socket_;
  std::optional<morvane::tools::PseudoTerminal> terminal_;
  int caller_ = -1;
  std::optional<ChildProcess> door_;
};

// Node 1's run, ended as the plan says, then node 2's, which quits.
// What a run wrote on standard error. A SIGKILL that lands while the leak
// checker of a sanitized build looks over the ending run interrupts the
// checker, which says so in a line of its own: no finding, so not counted.
std::string errors_but_an_interrupted_leak_check(const std::string& errors, bool killed) {
  if (!killed) return errors;
  std::string kept;
  std::size_t start = 0;
  while (start < errors.size()) {
    std::size_t end = errors.find('\n', start);
    end = end == std::string::npos ? errors.size() : end + 1;
    const std::string line = errors.substr(start, end - start);
    if (line.find("Unable to get registers from thread") == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}

class Pair {
 public:
  Pair(const Plan& plan, std::deque<TempDir>& folders) : plan_(plan), folders_(folders) {
    folder_ = &folders_.emplace_back();
    first_ = std::make_unique<NodeRun>(*folder_, folders_.emplace_back(), 1,
                                       plan.end == End::kHangUpSignal);
  }
  bool started() { return first_->door().started(); }
  NodeRun& first() { return *first_; }
  NodeRun& second() { return *second_; }

  std::vector<int> watched() const {
    return (second_ ? second_ : first_)->door().watched_descriptors();
  }

  // Serves the pair after a poll(); true once both runs are over.
  bool serve() {
    if (std::chrono::steady_clock::now() - started_ > std::chrono::milliseconds(kRunTimeoutMs)) {
      ADD_FAILURE() << describe(plan_) << ": still running after the time-out";
      (second_ ? second_ : first_)->door().send_signal(SIGKILL);
      started_ = std::chrono::steady_clock::time_point::max();
    }
    if (!second_) {
      serve_first();
      if (first_->over())
        second_ = std::make_unique<NodeRun>(*folder_, folders_.emplace_back(), 2, false);
      return false;
    }
    second_->door().read_available();
    if (!quit_second_ && second_->shows(kPrompt)) {
      second_->type("Q");
      quit_second_ = true;
    }
    return second_->over();
  }

  void judge() {
    SCOPED_TRACE(describe(plan_));
    const ExitStatus first = *first_->door().status();
    const bool killed = plan_.end == End::kKill;
    const int signal = plan_.end == End::kTerminate   ? SIGTERM
                       : plan_.end == End::kInterrupt ? SIGINT
                                                      : 0;
    if (killed) {
      EXPECT_TRUE((!first.exited && first.signal == SIGKILL) || (first.exited && first.code == 0))
          << morvane::testing_support::describe(first);
    } else if (signal != 0) {
      EXPECT_TRUE(!first.exited && first.signal == signal)
          << morvane::testing_support::describe(first);
    } else {
      EXPECT_TRUE(first.exited && first.code == 0) << morvane::testing_support::describe(first);
    }
    EXPECT_EQ(errors_but_an_interrupted_leak_check(first_->errors(), killed), "");

    EXPECT_TRUE(second_->shows(kPrompt)) << second_->stream();
    EXPECT_FALSE(second_->shows(kRefused));
    EXPECT_TRUE(second_->shows(kFarewellEnd));
    morvane::testing_support::expect_exit(second_->door().status(), 0);
    // After a SIGKILL that came while node 1 held the door, node 2 says that
    // it takes the door over from a run that has ended.
    const std::string taken_over =
        "morvane-demo: MORVDEMO.NET: left by node \"1\"'s run, which has ended; this run "
        "takes the door\n";
    if (killed && !second_->errors().empty()) {
      EXPECT_EQ(second_->errors(), taken_over);
    } else {
      EXPECT_EQ(second_->errors(), "");
    }
    for (const auto& [name, bytes] : morvane::testing_support::folder_snapshot(*folder_)) {
      // A SIGKILL between the two steps of the create leaves a hidden
      // temporary, which a later create removes once it is an hour old.
      const bool stray_temporary = name.starts_with(".morvane-") && name.ends_with(".tmp");
      EXPECT_TRUE(killed && stray_temporary) << "left in the door folder: " << name;
    }
  }

 private:
  void serve_first() {
    NodeRun& run = *first_;
    run.door().read_available();
    // The caller quits at the prompt when the plan ends the run later on.
    const bool later =
        plan_.end == End::kQuits || (plan_.end == End::kKill && plan_.after != kAtThePrompt &&
                                     plan_.after > run.stream().find(kPrompt));
    if (!quit_first_ && later && run.shows(kPrompt)) {
      run.type("Q");
      quit_first_ = true;
    }
    const bool due =
        plan_.after == kAtThePrompt ? run.shows(kPrompt) : run.stream().size() >= plan_.after;
    if (acted_ || !due) return;
    acted_ = true;
    switch (plan_.end) {
      case End::kQuits: break;
      case End::kHangsUp: run.hang_up(); break;
      case End::kHangUpSignal: run.door().send_signal(SIGHUP); break;
      case End::kTerminate: run.door().send_signal(SIGTERM); break;
      case End::kInterrupt: run.door().send_signal(SIGINT); break;
      case End::kKill: run.door().send_signal(SIGKILL); break;
    }
  }

  Plan plan_;
  std::deque<TempDir>& folders_;
  const TempDir* folder_;  // the door folder the two nodes share
  std::unique_ptr<NodeRun> first_;
  std::unique_ptr<NodeRun> second_;
  bool acted_ = false;
  bool quit_first_ = false;
  bool quit_second_ = false;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Runs every plan, kPairsAtOnce at a time; `judge` sees each pair at its end.
void run_all(const std::vector<Plan>& plans, const std::function<void(Pair&)>& judge) {
  std::deque<TempDir> folders;
  const bool started = morvane::testing_support::run_in_a_pool<Pair, Plan>(
      plans, kPairsAtOnce, kRunTimeoutMs,
      [&](const Plan& plan) { return std::make_unique<Pair>(plan, folders); }, judge);
  while (!folders.empty()) folders.pop_back();
  if (!started) GTEST_SKIP() << "no pseudo-terminal or socket here";
}

TEST(NodeLockAcrossNodes, EveryEndOfTheHoldersRunLetsTheNextNodeIn) {
  run_all({{End::kQuits},
           {End::kHangsUp},
           {End::kHangUpSignal},
           {End::kTerminate},
           {End::kInterrupt},
           {End::kKill}},
          [](Pair& pair) { pair.judge(); });
}

// The board starts the door on node 1 while node 1's earlier run is still in
// it (its caller's hang-up not yet seen, or started twice): the second run
// reaches its menu at once, not after the lock's retries, and says on
// standard error that it takes the door. The earlier run goes on with its
// caller and leaves; the door stays the second run's, so node 2 is refused;
// once the second leaves, nothing is left in the door's folder.
TEST(NodeLockAcrossNodes, ASecondRunOfTheSameNodeGoesOnAtOnce) {
  std::deque<TempDir> folders(5);  // the door's, then one for each run's node files
  NodeRun earlier(folders[0], folders[1], 1, false);
  if (!earlier.door().started()) GTEST_SKIP() << "no socket here";
  ASSERT_TRUE(earlier.door().read_until([&] { return earlier.shows(kPrompt); }, kRunTimeoutMs))
      << earlier.stream();
  NodeRun second(folders[0], folders[2], 1, false);
  ASSERT_TRUE(second.door().read_until(
      [&] { return second.shows(kPrompt) && !second.errors().empty(); }, kRunTimeoutMs))
      << second.stream();
  EXPECT_FALSE(second.shows(kRefused));
  EXPECT_EQ(second.errors(),
            "morvane-demo: MORVDEMO.NET: held by this node's run before this one, which still "
            "runs; this run takes the door\n");

  earlier.type("Q");
  ASSERT_TRUE(earlier.door().read_until([&] { return earlier.shows(kFarewellEnd); }, kRunTimeoutMs))
      << earlier.stream();
  morvane::testing_support::expect_exit(earlier.door().wait(kRunTimeoutMs), 0);
  EXPECT_EQ(earlier.errors(), "");
  NodeRun other(folders[0], folders[3], 2, false);
  morvane::testing_support::expect_exit(other.door().wait(kRunTimeoutMs), 0);
  EXPECT_TRUE(other.shows(kRefused)) << other.stream();

  second.type("Q");
  morvane::testing_support::expect_exit(second.door().wait(kRunTimeoutMs), 0);
  EXPECT_TRUE(second.shows(kFarewellEnd)) << second.stream();
  for (const auto& [name, bytes] : morvane::testing_support::folder_snapshot(folders[0]))
    ADD_FAILURE() << "left in the door folder: " << name;
  while (!folders.empty()) folders.pop_back();
}

// SIGKILL after every 31st byte of node 1's whole run (its start, the node
// lock, the menu, the caller's Q and the farewell), and at once.
TEST(NodeLockAcrossNodes, AKilledHoldersFileIsTakenOverByTheNextNode) {
  std::string complete;
  run_all({{End::kQuits}}, [&](Pair& pair) { complete = pair.first().stream(); });
  ASSERT_NE(complete.find(kFarewellEnd), std::string::npos) << complete;
  std::vector<Plan> plans;
  for (std::size_t after = 0; after < complete.size(); after += 31)
    plans.push_back({End::kKill, after});
  int taken_over = 0;
  run_all(plans, [&](Pair& pair) {
    pair.judge();
    if (!pair.second().errors().empty()) ++taken_over;
  });
  // Most kills come while node 1 holds the door.
  EXPECT_GT(taken_over, static_cast<int>(plans.size()) / 2) << plans.size() << " kills";
}

}  // namespace
