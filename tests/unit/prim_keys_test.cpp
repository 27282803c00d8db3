// Keyboard primitives on a fake keyboard; waits run on the fake clock.
#include <gtest/gtest.h>

#include <memory>

#include "morvane/platform/machine.h"
#include "morvane/prim/keys.h"
#include "morvane/testing/fake_clock.h"
#include "morvane/testing/fake_keyboard.h"
#include "morvane/testing/fake_line.h"
#include "morvane/testing/fake_process.h"
#include "morvane/testing/fake_shell.h"
#include "morvane/testing/fake_speaker.h"
#include "morvane/testing/fake_watch.h"

namespace {

using morvane::Bytes;

// A keyboard whose keys arrive only after a number of event waits, the way a
// person types while the door sleeps.
class LateKeyboard : public morvane::platform::Keyboard {
 public:
  // Tests type into this queue up front; the gate in key_waiting() then hides the keys until
  // enough waits have passed.
  morvane::testing::FakeKeyboard keys;
  int waits_until_ready = 0;
  // Only this call looks at the counter: read_byte() and peek_byte() hand out a queued key even
  // while the gate is shut. Code under test therefore has to ask key_waiting() first, or it would
  // see the key too early and the wait counts below would come out short.
  bool key_waiting() override { return waits_until_ready <= 0 && keys.key_waiting(); }
  int read_byte() override { return keys.read_byte(); }
  int peek_byte() override { return keys.peek_byte(); }
};

class LateWait : public morvane::platform::EventWait {
 public:
  LateWait(LateKeyboard& keyboard, morvane::testing::FakeClock& clock)
      : keyboard_(keyboard), clock_(clock) {}
  // Each call stands for one sleep of the door. It brings the keyboard one step nearer to ready,
  // and without that step a loop waiting for a key would never end. The counter may drop below
  // zero, since the keyboard counts anything at or below zero as ready.
  void wait(const morvane::platform::WaitRequest&) override {
    ++waits;
    --keyboard_.waits_until_ready;
    clock_.advance_to_next_second();
  }
  int waits = 0;

 private:
  LateKeyboard& keyboard_;
  morvane::testing::FakeClock& clock_;
};

// The keys never touch files.
class NoFiles : public morvane::platform::FileSystem {
 public:
  std::unique_ptr<morvane::platform::File> open(const Bytes&,
                                                const morvane::platform::OpenRequest&) override {
    return nullptr;
  }
  morvane::platform::FileClaim claim(const Bytes&, morvane::BytesView) override { return {}; }
  morvane::platform::FileClaim supplant(const Bytes&, morvane::BytesView,
                                        morvane::BytesView) override {
    return {};
  }
  void release(const Bytes&) override {}
  bool find_first(const Bytes&) override { return false; }
  void remove(const Bytes&) override {}
};

// Members are built in the order they are declared. The wait keeps references to the keyboard and
// the clock, and the machine is put together from all the others, so pc has to stay last and the
// wait has to stay below the two it uses.
struct LateMachine {
  morvane::platform::VirtualScreen screen;
  morvane::platform::Console console{screen};
  LateKeyboard keyboard;
  morvane::testing::FakeLine line;
  morvane::testing::FakeClock clock;
  morvane::testing::FakeProcess process;
  NoFiles files;
  LateWait wait{keyboard, clock};
  morvane::testing::FakeShell shell;
  morvane::testing::FakeSpeaker speaker{clock};
  morvane::testing::FakeWatch watch;
  morvane::platform::Machine pc{screen, console, keyboard, line,    clock, process,
                                files,  wait,    shell,    speaker, watch};
};

// The answer is -1 for yes and 0 for no. Asking twice and then still reading the 'a' shows that
// the question leaves the key in the queue.
TEST(PrimKeyWaiting, TellsWithoutTaking) {
  morvane::testing::FakeKeyboard keyboard;
  EXPECT_EQ(morvane::prim::KEY_WAITING(keyboard), 0);
  keyboard.type("a");
  EXPECT_EQ(morvane::prim::KEY_WAITING(keyboard), -1);
  EXPECT_EQ(morvane::prim::KEY_WAITING(keyboard), -1);
  EXPECT_EQ(keyboard.read_byte(), 'a');
  EXPECT_EQ(morvane::prim::KEY_WAITING(keyboard), 0);
}

TEST(PrimKeyPoll, Table) {
  struct Case {
    const char* name;
    Bytes typed;
    int extended;  // scan code pressed after `typed`, or -1
    int result;
    Bytes key;
  };
  // The result tells the kind of key: 0 for none, 1 for an ordinary character, -1 for an extended
  // key. For an extended key the text gets the scan code as a character, so F1 with 59 reads as
  // ";" and Alt-X with 45 reads as "-". The result alone tells these from a typed ";" or "-".
  const Case cases[] = {
      {"no key", "", -1, 0, " "},
      {"F1", "", 59, -1, ";"},  // scan code 59
      {"a", "a", -1, 1, "a"},
      {"capital", "Q", -1, 1, "Q"},
      {"Enter", "\r", -1, 1, "\r"},
      {"Alt-X", "", 45, -1, "-"},
      {"code page byte", "\x82", -1, 1, "\x82"},
  };
  for (const auto& c : cases) {
    morvane::testing::FakeKeyboard keyboard;
    keyboard.type(c.typed);
    if (c.extended >= 0) keyboard.press_extended(c.extended);
    Bytes key = " ";
    EXPECT_EQ(morvane::prim::KEY_POLL(keyboard, key), c.result) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_FALSE(keyboard.key_waiting()) << c.name;  // the whole key is taken
  }
}

TEST(PrimKeyPoll, TakesOneKeyAtATimeAndOnlyTheFirstCharacter) {
  morvane::testing::FakeKeyboard keyboard;
  keyboard.type("x");
  keyboard.press_extended(morvane::platform::scan::kF10);
  keyboard.type("y");
  // Three characters wide, so a poll that replaced the whole text or changed its length would
  // show. F10 has scan code 68, which is "D".
  Bytes key = "...";
  EXPECT_EQ(morvane::prim::KEY_POLL(keyboard, key), 1);
  EXPECT_EQ(key, "x..");
  EXPECT_EQ(morvane::prim::KEY_POLL(keyboard, key), -1);
  EXPECT_EQ(key, "D..");
  EXPECT_EQ(morvane::prim::KEY_POLL(keyboard, key), 1);
  EXPECT_EQ(key, "y..");
  // With the queue empty the text keeps the last key, so a caller has to go by the result and not
  // by the text.
  EXPECT_EQ(morvane::prim::KEY_POLL(keyboard, key), 0);
  EXPECT_EQ(key, "y..");
}

TEST(PrimKeyGet, KeyAlreadyWaitingNeedsNoWait) {
  LateMachine m;
  m.keyboard.keys.type("z");
  Bytes key = " ";
  // KEY_GET gives 0 for an ordinary key where KEY_POLL gives 1; both give -1 for an extended one.
  EXPECT_EQ(morvane::prim::KEY_GET(m.pc, key), 0);
  EXPECT_EQ(key, "z");
  EXPECT_EQ(m.wait.waits, 0);
  m.keyboard.keys.press_extended(morvane::platform::scan::kUp);
  EXPECT_EQ(morvane::prim::KEY_GET(m.pc, key), -1);
  EXPECT_EQ(key, "H");
  EXPECT_EQ(m.wait.waits, 0);
}

TEST(PrimKeyGet, SleepsInTheEventWaitOncePerEmptyTurn) {
  LateMachine m;
  m.keyboard.keys.type("k");
  // The key is queued but hidden: the counter goes 3, 2, 1, 0 over three waits, and the look after
  // the third finds it. A loop that polled without sleeping would never bring the counter down.
  m.keyboard.waits_until_ready = 3;
  Bytes key = " ";
  EXPECT_EQ(morvane::prim::KEY_GET(m.pc, key), 0);
  EXPECT_EQ(key, "k");
  EXPECT_EQ(m.wait.waits, 3);
  EXPECT_EQ(m.clock.now().second, 3);  // three seconds went by on the fake clock
}

TEST(PrimKeyGet, ExtendedKeyAfterWaiting) {
  LateMachine m;
  // The scan code has to survive the waits as well: two empty turns, then 59 arrives as ";" with
  // the result -1.
  m.keyboard.keys.press_extended(morvane::platform::scan::kF1);
  m.keyboard.waits_until_ready = 2;
  Bytes key = " ";
  EXPECT_EQ(morvane::prim::KEY_GET(m.pc, key), -1);
  EXPECT_EQ(key, ";");
  EXPECT_EQ(m.wait.waits, 2);
}

}  // namespace
