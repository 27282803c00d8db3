// A door's whole session on fakes, in milliseconds: the rig of a door
// author's unit tests.
//
// DoorRig writes a board (morvane/testing/board.h) into a fresh folder, which is the
// current directory while the rig lives, gives the door the command line
// "<configuration file> <words>", and runs the door's main flow on a
// FakeMachine: the caller on a FakeLine, the sysop's keyboard a FakeKeyboard,
// the clock a FakeClock that the scripted wait moves straight to the end of
// every wait. A timeline says what happens when, in seconds from the start
// of the run: the caller types, the sysop types or presses a key, the caller
// hangs up. Afterwards the test reads what the caller received (as bytes,
// and as the caller's screen showed it), the local screen with its status
// rows, and the files the board reads afterwards (PCBOARD.SYS, MORVANE.ERR).
//
//   DoorRig rig;
//   rig.board.remote_caller();
//   rig.caller_types(1.5, "N");
//   rig.caller_types(3, "Zanzibar\r");
//   rig.sysop_presses(40, morvane::platform::scan::kF10);
//   EXPECT_EQ(rig.run(kHello, hello), 0);
//   EXPECT_TRUE(rig.caller_screen().shows("Zanzibar"));
//   EXPECT_EQ(rig.file("PCBOARD.SYS"), rig.board.drop.encode());
//
// A run the toolkit cut short, the caller idle for five minutes or out of
// time, is no run a test meant: run() reports it by throwing CutOff (a test
// one key short fails, though the door ended as doors do), unless the test
// says it expects one (expect_cut_off).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/platform/files/files.h"
#include "morvane/testing/board.h"
#include "morvane/testing/caller_screen.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/testing/screen_reader.h"
#include "morvane/toolkit/door_interface.h"
#include "morvane/toolkit/session.h"

namespace morvane::testing {

// What cut a run short.
enum class CutOffKind {
  none,
  inactivity,  // five minutes without a key: "Keyboard Time Expired!"
  time_limit,  // the caller's time used up: "Time Limit Exceeded."
};

// A run cut short that the test did not expect: what() says how, and when.
class CutOff : public std::runtime_error {
 public:
  CutOff(CutOffKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  CutOffKind kind() const { return kind_; }

 private:
  CutOffKind kind_;
};

// The caller's screen and the local screen at one moment of the timeline.
struct Moment {
  double seconds;
  ScreenShot caller;
  ScreenShot local;
};

class DoorRig {
 public:
  // The board's files go through `files` when given (a FaultyFileSystem, to
  // make a step fail), else through the real file layer.
  explicit DoorRig(platform::FileSystem* files = nullptr) : machine(files) {}

  Board board;                     // written when the run starts
  std::vector<std::string> words;  // the command line's words after the configuration file
  FakeMachine machine;
  toolkit::Session session{machine.pc};

  // What happens when, in seconds from the start of the run; moments of one
  // time come in the order they were given. Keys and bytes wait to be read
  // as they would at a real keyboard and line.
  void caller_types(double seconds, std::string_view bytes);
  void sysop_types(double seconds, std::string_view keys);
  // An extended key of the sysop's keyboard, by its scan code (platform::scan).
  void sysop_presses(double seconds, int scan_code);
  void caller_hangs_up(double seconds);
  void at(double seconds, std::function<void()> action) {
    machine.wait.at(seconds, std::move(action));
  }

  // Writes the board and runs `door` as morvane::run() runs it: `who`
  // started, the configuration file's own lines read, `door` called with
  // the Door, then the farewell. Gives the exit code. A fault that escapes
  // the toolkit's failure trap (an exception) goes to the test, and so does
  // a cut-off the test does not expect (CutOff).
  int run(const Identity& who, const std::function<void(Door&)>& door);
  // The same for a door written the long way, which starts and ends the
  // run itself; gives its exit code, or -1 when it returned instead.
  int run(const std::function<void(toolkit::Session&)>& door);

  // True: a run cut short by the inactivity cut-off or the time limit is
  // what the test looks for, and run() gives its exit code as for any run.
  bool expect_cut_off = false;
  // What cut the run short, if anything.
  CutOffKind cut_off() const;

  // Seconds of the clock since the start of the run.
  double seconds() { return static_cast<double>(machine.clock.monotonic_ms()) / 1000; }
  // Every byte sent to the caller, as the line carried it.
  const std::string& caller_bytes() const { return machine.line.sent(); }
  // The caller's screen after those bytes.
  CallerScreen caller_screen() const { return CallerScreen(caller_bytes()); }
  // Every screen the caller saw: each as it stood just before a clear, then
  // the last.
  std::vector<ScreenShot> caller_screens() const;
  // At `seconds` of the timeline, both screens are kept, as they stand then,
  // in moments().
  void keep_screens_at(double seconds);
  const std::vector<Moment>& moments() const { return moments_; }
  // The local screen, the status rows 24 and 25 included.
  ScreenReader local_screen() const { return ScreenReader(machine.screen); }
  // A file of the board's folder as it is now; "" when there is none.
  std::string file(const std::string& name) const { return machine.dir.read(name); }
  bool has_file(const std::string& name) const { return machine.dir.exists(name); }

 private:
  void write_board();
  void report_cut_off();

  std::vector<Moment> moments_;
};

}  // namespace morvane::testing
