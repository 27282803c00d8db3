// The node's files the adapter writes, read by the toolkit's own start-up:
// what INITIALIZE makes of them is what the door will show and do.
#include "adapter/node_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "adapter/door_settings.h"
#include "adapter/kept_configuration_linux.h"
#include "adapter/node_folder_linux.h"
#include "morvane/toolkit/session_state.h"
#include "tests/support/board_drop_files.h"
#include "tests/support/test_board.h"

namespace {

using morvane::testing_support::changed;
using morvane::testing_support::StartupRig;
using morvane::testing_support::text_file;

// The drop file read and its caller's files written into the rig's folder
// as KRAVMSGS.CFG and the rest, logged on at 10:00 on 22 December 2026.
void write_node(StartupRig& rig, const std::vector<std::string>& drop_lines,
                const morvane::adapter::LineOptions& options = {}) {
  morvane::adapter::NodeRequest request;
  request.caller = morvane::adapter::read_board_drop_file(text_file(drop_lines));
  request.connection = morvane::adapter::choose_connection(
      request.caller, options,
      [](const std::string& name) -> std::optional<std::string> { return "/dev/" + name; });
  request.folder = rig.machine.dir.path().string();
  request.board_name = "Example Board";
  request.now = {2026, 12, 22, 10, 0};
  request.door_lines = morvane::adapter::door_lines_of(rig.machine.dir.file("KRAVMSGS.CFG")).lines;
  morvane::adapter::write_node_folder(request.folder, morvane::adapter::node_files(request),
                                      "KRAVMSGS.CFG");
}

struct Case {
  const char* title;
  std::vector<std::string> drop_lines;
  std::function<void(const morvane::toolkit::Session&, const StartupRig&)> check;
};

TEST(NodeFiles, TheDoorsStartUpReadsTheCallerFromThem) {
  const Case cases[] = {
      {"a telnet caller of DOOR32.SYS", morvane::testing_support::door32_sys_lines(),
       [](const morvane::toolkit::Session& s, const StartupRig& rig) {
         EXPECT_EQ(s.FIRSTNAME_S, "Mary");
         EXPECT_EQ(s.FULLNAME_S, "Mary Annsmith");  // the door's own name split
         EXPECT_EQ(s.NODE, 3);
         EXPECT_EQ(s.TIMELEFT, 45 * 60);
         EXPECT_EQ(s.GRAPHICS, 1);
         EXPECT_EQ(s.LOCALMODE, 0);
         EXPECT_EQ(s.SCREENON, 1);
         EXPECT_EQ(s.NETWORK, 1);
         EXPECT_EQ(s.SECLEVEL, 20);
         EXPECT_EQ(s.CONNECT_S, "38400");
         EXPECT_EQ(s.LASTON_S, "12-22-26");  // today: DOOR32.SYS gives no date
         EXPECT_EQ(s.BBSNAME_S, "Example Board");
         EXPECT_EQ(rig.machine.line.open_text(), "COM1:38400,N,8,1,DS,CD");
       }},
      {"a DOOR.SYS caller on COM2, 7 bits even parity, error-corrected",
       changed(morvane::testing_support::door_sys_lines(), {{1, "COM2:"}, {20, "7E"}}),
       [](const morvane::toolkit::Session& s, const StartupRig& rig) {
         EXPECT_EQ(s.FIRSTNAME_S, "JOHN");
         EXPECT_EQ(s.NODE, 2);
         EXPECT_EQ(s.TIMELEFT, 59 * 60);
         EXPECT_EQ(s.GRAPHICS, 0);
         EXPECT_EQ(s.state().data_bits, 7);
         EXPECT_EQ(s.BELLTAG_S, "(B)");
         EXPECT_EQ(s.TIMESON, 118);
         EXPECT_EQ(s.LASTON_S, "12-20-26");
         EXPECT_EQ(rig.machine.line.open_text(), "COM2:38400,E,7,1,DS,CD,CS");
       }},
      {"a first call, \"Never.\" for the last date called: the date of this call",
       changed(morvane::testing_support::door_sys_lines(), {{17, "Never."}}),
       [](const morvane::toolkit::Session& s, const StartupRig&) {
         EXPECT_EQ(s.LASTON_S, "12-22-26");
         EXPECT_EQ(s.DIRSCAN_S, "261222");
       }},
      {"the sysop at the local console: user record 1",
       changed(morvane::testing_support::door_sys_lines(), {{1, "COM0:"}, {6, "N"}, {26, "1"}}),
       [](const morvane::toolkit::Session& s, const StartupRig& rig) {
         EXPECT_EQ(s.LOCALMODE, 1);
         EXPECT_EQ(s.SCREENON, 0);
         EXPECT_EQ(s.SYSOPUSER, 1);
         EXPECT_EQ(s.FIRSTNAME_S, "JOHN");  // the configuration's own, the caller's
         EXPECT_EQ(s.SYSOPFIRST_S, "JOHN");
         EXPECT_EQ(s.LASTNAME_S, "Q PUBLIC");
         EXPECT_FALSE(rig.machine.line.is_open());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    StartupRig rig;
    write_node(rig, c.drop_lines);
    ASSERT_EQ(rig.initialize(), -1) << rig.screen();
    c.check(rig.s, rig);
    // No password, in the record or in any file of the folder.
    EXPECT_EQ(rig.s.PASSWORD_S, std::string(12, ' '));
    EXPECT_EQ(rig.s.USERPW_S, std::string(12, ' '));
    for (const auto& [name, bytes] : morvane::testing_support::folder_snapshot(rig.machine.dir))
      EXPECT_EQ(bytes.find(morvane::testing_support::kDoorSysPassword), std::string::npos) << name;
  }
}

// The caller's USERS record stands at its record number; the records before
// it are a hole of the file, read as NUL bytes.
TEST(NodeFiles, UsersRecordAtTheCallersRecordNumber) {
  StartupRig rig;
  write_node(rig, morvane::testing_support::door32_sys_lines());
  const std::string users = rig.machine.dir.read("USERS");
  ASSERT_EQ(users.size(), 7u * morvane::adapter::kUsersRecordLength);
  EXPECT_EQ(users.substr(0, 6 * morvane::adapter::kUsersRecordLength),
            std::string(6 * morvane::adapter::kUsersRecordLength, '\0'));
  EXPECT_EQ(users.substr(6 * morvane::adapter::kUsersRecordLength, 25),
            "Mary Ann Smith" + std::string(11, ' '));
}

// Written again for the next caller, every file is replaced whole (the
// USERS file of record 12 by one of record 7); the door
// program's own configuration lines after line 4 stay; no temporary file is
// left behind.
TEST(NodeFiles, NextCallerReplacesTheFilesAndKeepsTheDoorsLines) {
  StartupRig rig;
  rig.machine.dir.write("KRAVMSGS.CFG", "old\r\nold\r\nold\r\nold\r\nDOOR LINE 5\r\n\r\nline 7\n");
  write_node(rig, morvane::testing_support::door_sys_lines());
  write_node(rig, morvane::testing_support::door32_sys_lines());
  EXPECT_EQ(rig.machine.dir.read("KRAVMSGS.CFG"),
            rig.machine.dir.file("PCBOARD.SYS") +
                "\r\nExample Board\r\nSysop\r\n\r\nDOOR LINE 5\r\n\r\nline 7\r\n");
  EXPECT_EQ(rig.machine.dir.read("USERS").size(), 7u * morvane::adapter::kUsersRecordLength);
  std::vector<std::string> names;
  for (const auto& entry : morvane::testing_support::folder_snapshot(rig.machine.dir))
    names.push_back(entry.first);
  EXPECT_EQ(names,
            (std::vector<std::string>{"KRAVMSGS.CFG", "PCBOARD.DAT", "PCBOARD.SYS", "USERS"}));
  ASSERT_EQ(rig.initialize(), -1) << rig.screen();
  EXPECT_EQ(rig.s.FIRSTNAME_S, "Mary");
}

}  // namespace
