// The busy door from start-up to farewell over the fake line: what the
// caller's terminal shows (rendered by a real terminal emulator), what the
// local screen shows, and PCBOARD.SYS afterwards.
#include "door/kravmsgs.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "morvane/platform/lines/lines_linux.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/testing/fake_wait.h"
#include "tests/support/test_board.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing_support::StartupRig;
using morvane::testing_support::VtermScreen;

const std::string kNotice = "This Door Is Currently Being Used, PLEASE Try Later . . .";

int row_of(const VtermScreen& screen, const std::string& starts_with) {
  for (int row = 1; row <= screen.rows(); ++row)
    if (screen.row_text(row).find(starts_with) != std::string::npos) return row;
  return -1;
}

// The busy door's whole run in the testing kit's rig.
struct BusyDoorTest : ::testing::Test {
  StartupRig rig;
  void remote_caller() { rig.board.remote_caller(); }
  int run() { return rig.run(morvane::door::kravmsgs_main); }
};

TEST_F(BusyDoorTest, CallerSeesTheNoticeInColourAndTheFarewell) {
  remote_caller();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rig.machine.line.open_text(), "COM1:2400 ,N,8,1,DS,CD");

  VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
  caller.feed(rig.machine.line.sent());
  int banner = row_of(caller, morvane::door::kBanner);
  ASSERT_GT(banner, 2);
  EXPECT_EQ(caller.row_text(banner - 2), "");  // the line of one blank
  EXPECT_EQ(caller.row_text(banner - 1), "");
  EXPECT_EQ(caller.fg(banner, 1), 1);
  EXPECT_TRUE(caller.bold(banner, 1));

  int notice = banner + 2;
  EXPECT_EQ(caller.row_text(notice), kNotice);
  EXPECT_EQ(caller.fg(notice, 1), 6);
  EXPECT_FALSE(caller.blink(notice, 1));
  EXPECT_EQ(caller.fg(notice, 36), 3);  // "PLEASE" starts in column 36
  EXPECT_TRUE(caller.blink(notice, 36));
  EXPECT_TRUE(caller.blink(notice, 57));

  int farewell = row_of(caller, "Thank you for using KravMsgs !");
  EXPECT_EQ(farewell, notice + 4);
  EXPECT_EQ(caller.row_text(farewell).find('T'), 24u);  // column 25
  EXPECT_EQ(caller.fg(farewell, 25), 2);
  EXPECT_EQ(caller.fg(farewell, 45), 7);
  EXPECT_EQ(caller.row_text(farewell + 2), "Closing KravMsgs DOOR please wait, JOHN . . . Click !");
  int closing = farewell + 2;
  EXPECT_EQ(caller.fg(closing, 40), 1);  // the three dots in colours 1, 2 and 3
  EXPECT_EQ(caller.fg(closing, 42), 2);
  EXPECT_EQ(caller.fg(closing, 44), 3);
  EXPECT_EQ(caller.fg(closing, 46), 5);  // " Click !"
  EXPECT_EQ(caller.row_text(closing + 1),
            "Returning to Morvane Test Board.  Please wait while PCBoard reloads . . .");
  EXPECT_EQ(caller.fg(closing + 1, 53), 1);  // "PCBoard"
}

TEST_F(BusyDoorTest, LocalScreenShowsTheSameInsideTheWindowAndTheStatusRowsBelowIt) {
  remote_caller();
  rig.machine.screen.put(25, 80, {'T', 0x70});
  EXPECT_EQ(run(), 0);
  auto& screen = rig.machine.screen;
  EXPECT_EQ(screen.row_text(1).substr(0, 1), " ");
  EXPECT_EQ(screen.row_text(3).substr(0, std::string(morvane::door::kBanner).size()),
            morvane::door::kBanner);
  EXPECT_EQ(screen.cell(3, 1).attr, 0x0C);  // bright red
  EXPECT_EQ(screen.row_text(5).substr(0, kNotice.size()), kNotice);
  EXPECT_EQ(screen.cell(5, 1).attr, 0x0B);   // bright cyan
  EXPECT_EQ(screen.cell(5, 36).attr, 0x8E);  // blinking bright yellow
  EXPECT_EQ(screen.row_text(9).substr(24, 30), "Thank you for using KravMsgs !");
  // Rows 24 and 25 are the sysop's: the node and the caller, the standard
  // page; the last cell of row 25 is never written.
  EXPECT_EQ(screen.cell(24, 1), (morvane::platform::Cell{'1', 0x70}));
  EXPECT_NE(screen.row_text(24).find("(2400) John Smith"), std::string::npos);
  EXPECT_NE(screen.row_text(25).find("(Home)=Help"), std::string::npos);
  EXPECT_EQ(screen.cell(25, 80), (morvane::platform::Cell{'T', 0x70}));
}

TEST_F(BusyDoorTest, PcboardSysIsWrittenBackUnchanged) {
  remote_caller();
  rig.board.drop.extension = "EXTENSION BYTES";
  rig.write_board();
  std::string before = rig.machine.dir.read("PCBOARD.SYS");
  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::door::kravmsgs_main(rig.s); }), 0);
  EXPECT_EQ(rig.machine.dir.read("PCBOARD.SYS"), before);
  EXPECT_FALSE(rig.machine.dir.exists("MORVANE.ERR"));
  EXPECT_FALSE(rig.machine.dir.exists("KRAVMSGS.NET"));
}

TEST_F(BusyDoorTest, LocalCallerGetsNoPortAndEverythingOnTheLocalScreen) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rig.machine.line.opens(), 0);
  EXPECT_TRUE(rig.machine.line.sent().empty());
  EXPECT_TRUE(rig.local_screen().shows(kNotice)) << rig.local_screen().text();
  EXPECT_TRUE(rig.local_screen().shows("Returning to Morvane Test Board."));
}

TEST_F(BusyDoorTest, NeverTakesTheNodeLockEvenOnANetworkBoard) {
  remote_caller();
  rig.board.data.item(90) = "-1";
  rig.board.drop.node = 3;
  rig.machine.dir.write("KRAVMSGS.NET", "12-22-2026\r\n09:00\r\n12\r\n");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rig.machine.dir.read("KRAVMSGS.NET"), "12-22-2026\r\n09:00\r\n12\r\n");
  EXPECT_NE(rig.machine.line.sent().find("PLEASE Try Later"), std::string::npos);
}

// A caller who takes no byte at all, on a real socket whose buffers are full
// from the start: each try of the write gives up after 3 seconds of the clock,
// failure 24 is tried 75 times and reported on the local screen (the line
// takes nothing), and the node is free again within five minutes, with the
// failure logged.
TEST(BusyDoorStalledCaller, CallerWhoTakesNothingIsLetGoAfterAboutFiveMinutes) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
  const char filler[4096] = {};
  while (::send(ends[0], filler, sizeof filler, MSG_DONTWAIT) > 0) {
  }
  morvane::testing::FakeMachine machine;
  morvane::platform::SocketLine line(ends[0], {}, machine.clock);
  morvane::testing::FakeWait wait(machine.clock, machine.keyboard, line);
  morvane::platform::Machine pc{machine.screen, machine.console, machine.keyboard, line,
                                machine.clock,  machine.process, *machine.files,   wait,
                                machine.shell,  machine.speaker, machine.watch};
  morvane::toolkit::Session s{pc};
  machine.process.tail = " KRAVMSGS.CFG";
  morvane::testing_support::TestBoard board;
  board.remote_caller();
  board.write(machine.dir);

  EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::door::kravmsgs_main(s); }), 0);
  EXPECT_GT(machine.clock.monotonic_ms(), 4 * 60 * 1000) << "given up too soon";
  EXPECT_LE(machine.clock.monotonic_ms(), 5 * 60 * 1000);
  EXPECT_NE(machine.screen.text().find("MV01: Device Timed out - Comm Port CD, DSR, or CTS"),
            std::string::npos)
      << machine.screen.text();
  EXPECT_NE(machine.dir.read("MORVANE.ERR").find("MORVNE35 Sub Error  24 At Line "),
            std::string::npos);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST_F(BusyDoorTest, FailedStartupCheckShowsTheCallerNothing) {
  remote_caller();
  rig.board.drop.comm_port = "7";
  EXPECT_EQ(run(), 16);
  EXPECT_TRUE(rig.machine.line.sent().empty());
  EXPECT_NE(rig.machine.screen.text().find("MVnn: Invalid COM port value in PCBOARD.SYS"),
            std::string::npos);
}

}  // namespace
