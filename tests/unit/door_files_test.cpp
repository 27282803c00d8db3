// A door's own files shared by several nodes, on the fake clock: a change
// made while another node holds the file waits for it and loses nothing; a
// lock held past the failure trap's tries is reported and ends the run.
#include "morvane/toolkit/door_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "morvane/door.h"
#include "morvane/testing/door_rig.h"

namespace {

using morvane::Door;
using morvane::platform::FileAccess;
using morvane::platform::FileMode;

const morvane::Identity kScores{.name = "Scores", .short_name = "SCORES", .version = "1.0"};
constexpr int kHighScoreStep = morvane::toolkit::label::kHighScoreFirst;

// The door: the caller's name asked for and a score added to SCORES.DAT.
void add_a_score(Door& door) {
  const morvane::Bytes name = door.ask("Your name? ", {.max_length = 10});
  door.change_file("SCORES.DAT", kHighScoreStep,
                   [&](morvane::Bytes& table) { table += name + " 120\r\n"; });
  door.line("Saved.");
}

// Another node, in the same folder: it takes the file's write lock at
// `from`, and at `until` adds its score and lets go.
void another_node_saves(morvane::testing::DoorRig& rig, double from, double until) {
  auto held = std::make_shared<std::unique_ptr<morvane::platform::File>>();
  rig.at(from, [&rig, held] {
    *held = rig.machine.files->open("SCORES.DAT", {FileMode::Random, FileAccess::ReadWrite,
                                                   morvane::platform::FileSharing::DenyNone, 1});
    (*held)->lock();
  });
  rig.at(until, [held] {
    (*held)->write_whole((*held)->read_whole() + "BOB 90\r\n");
    (*held)->unlock();
    held->reset();
  });
}

TEST(DoorFiles, TwoNodesSavingAtOnceLoseNoScore) {
  morvane::testing::DoorRig rig;
  rig.board.remote_caller();
  rig.machine.dir.write("SCORES.DAT", "CY 150\r\n");
  rig.caller_types(2, "Ada\r");
  another_node_saves(rig, 1.5, 3.2);  // holds the file while the door saves at 2 s
  EXPECT_EQ(rig.run(kScores, add_a_score), 0);
  EXPECT_EQ(rig.file("SCORES.DAT"), "CY 150\r\nBOB 90\r\nADA 120\r\n");
  EXPECT_TRUE(rig.caller_screen().shows("Saved."));
  EXPECT_FALSE(rig.has_file("MORVANE.ERR"));
  EXPECT_GE(rig.seconds(), 3.2) << "the door waited for the other node";
}

TEST(DoorFiles, ALockHeldLongerIsReportedAndEndsTheRun) {
  morvane::testing::DoorRig rig;
  rig.board.remote_caller();
  rig.caller_types(2, "Ada\r");
  another_node_saves(rig, 1.5, 300);  // long past the trap's 75 tries
  EXPECT_EQ(rig.run(kScores, add_a_score), 0);
  const morvane::testing::CallerScreen caller = rig.caller_screen();
  EXPECT_TRUE(caller.shows("MV23: File Lock Error")) << caller.text();
  EXPECT_TRUE(caller.shows("MV21: Error in HIGH SCORE subroutine"));
  EXPECT_TRUE(caller.shows("Error  70 in line  61000"));
  EXPECT_FALSE(caller.shows("Saved."));
  EXPECT_NE(rig.file("MORVANE.ERR").find(" 70 At Line  61000 ON "), std::string::npos)
      << rig.file("MORVANE.ERR");
  // 75 tries, each after a pause to the next tick of the whole-second clock,
  // then the report and the farewell.
  EXPECT_GT(rig.seconds(), 60);
  EXPECT_LT(rig.seconds(), 90);
}

TEST(DoorFiles, AMissingFileReadsEmptyAndTheFirstChangeMakesIt) {
  morvane::testing::DoorRig rig;
  std::string before;
  std::string record;
  rig.run(kScores, [&](Door& door) {
    before = door.read_file("NEW.DAT", 100);
    record = door.read_record("NEW.DAT", 4, 2, 100);
    door.change_record("NEW.DAT", 4, 2, 100, [](morvane::Bytes& r) { r = "AB"; });
  });
  EXPECT_EQ(before, "");
  EXPECT_EQ(record, std::string(4, '\0'));
  EXPECT_EQ(rig.file("NEW.DAT"), std::string(4, '\0') + std::string("AB\0\0", 4));
}

}  // namespace
