// The door interface's calls that turn loops of their own, on the fake clock:
// a caller who types nothing is cut off after five idle minutes, as at
// IN_PUT, or when the time is up; each loop sleeps in the wait step, a
// few waits a minute; and what a caller or a sysop types keeps the caller in.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "morvane/door.h"
#include "morvane/testing/door_rig.h"

namespace {

using morvane::Door;
using morvane::testing::CutOffKind;
using morvane::testing::DoorRig;

const morvane::Identity kDoor{.name = "Asking", .short_name = "ASKING", .version = "1.0"};

struct Call {
  const char* name;
  std::function<void(Door&)> asks;
};

const Call kCalls[] = {
    {"ask with a most length", [](Door& door) { door.ask("Name? ", {.max_length = 8}); }},
    {"number", [](Door& door) { door.number("Guess? ", 1, 100); }},
    {"key with a time-out longer than the cut-offs",
     [](Door& door) { door.key("Again? ", "YN", std::chrono::minutes(30)); }},
    {"a loop of key_waiting and wait_for_caller",
     [](Door& door) {
       while (!door.key_waiting()) morvane::toolkit::wait_for_caller(door.session(), true);
     }},
};

TEST(DoorAsking, ACallerWhoTypesNothingIsCutOffWithoutASpinningLoop) {
  struct CutOff {
    const char* what;
    int minutes_left;
    CutOffKind kind;
    const char* shown;
    double earliest, latest;  // seconds into the run
  };
  const CutOff cut_offs[] = {
      {"five idle minutes", 60, CutOffKind::inactivity, "Keyboard Time Expired!", 300, 370},
      {"the time used up", 2, CutOffKind::time_limit, "Time Limit Exceeded.", 55, 130},
  };
  for (const Call& call : kCalls) {
    for (const CutOff& cut_off : cut_offs) {
      SCOPED_TRACE(std::string(call.name) + ", " + cut_off.what);
      DoorRig rig;
      rig.board.remote_caller();
      rig.board.drop.minutes_left = cut_off.minutes_left;
      rig.expect_cut_off = true;
      bool after = false;
      EXPECT_EQ(rig.run(kDoor,
                        [&](Door& door) {
                          call.asks(door);
                          after = true;
                        }),
                0);
      EXPECT_FALSE(after) << "the call does not return to a caller cut off";
      EXPECT_EQ(rig.cut_off(), cut_off.kind);
      EXPECT_TRUE(rig.caller_screen().shows(cut_off.shown)) << rig.caller_screen().text();
      EXPECT_TRUE(rig.caller_screen().shows("Returning to Morvane Test Board."));
      EXPECT_GE(rig.seconds(), cut_off.earliest);
      EXPECT_LE(rig.seconds(), cut_off.latest);
      // A wait to each clock minute, a few more for the warnings, bells and
      // the farewell's dots: a loop that spun would wait thousands of times.
      EXPECT_LT(rig.machine.wait.waits(), 40) << rig.seconds() << " s";
    }
  }
}

TEST(DoorAsking, TypingAndASysopsChatKeepTheCallerIn) {
  // An answer typed a key every four minutes, and a chat the sysop holds in
  // the middle of it, each longer than the five idle minutes from the start.
  struct Typing {
    const char* what;
    std::function<void(DoorRig&)> timeline;
  };
  const Typing typings[] = {
      {"a key every four minutes",
       [](DoorRig& rig) {
         rig.caller_types(240, "4");
         rig.caller_types(480, "2");
         rig.caller_types(700, "\r");
       }},
      {"a chat with the sysop's typing in it",
       [](DoorRig& rig) {
         rig.sysop_presses(250, morvane::platform::scan::kF10);
         rig.sysop_types(390, "still there?\r");
         rig.sysop_types(560, "\x1b");
         rig.caller_types(640, "42\r");
       }},
  };
  for (const Typing& typing : typings) {
    SCOPED_TRACE(typing.what);
    DoorRig rig;
    rig.board.remote_caller();
    typing.timeline(rig);
    int answer = 0;
    EXPECT_EQ(rig.run(kDoor, [&](Door& door) { answer = door.number("Guess? ", 1, 100); }), 0);
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(rig.cut_off(), CutOffKind::none);
    EXPECT_GT(rig.seconds(), 640);
  }
}

}  // namespace
