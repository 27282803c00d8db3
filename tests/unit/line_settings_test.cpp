// The line's settings as the process gives them: which line, its coding, the
// COM devices.
#include "morvane/platform/lines/line_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "morvane/testing/fake_process.h"

namespace {

TEST(LineSettings, ReadFromTheProcess) {
  struct Case {
    const char* title;
    std::map<std::string, std::string> settings;
    // An empty MORVANE_SOCKET must give std::nullopt, not an optional holding "", and comparing
    // the optionals whole tells the two apart.
    std::optional<std::string> socket;
    // Three booleans in a row, so their order matters when adding a case. The telnet default
    // depends on the socket: with MORVANE_SOCKET "3" alone it is on, without a socket it is off,
    // and MORVANE_TELNET "0" or "1" overrides either.
    bool stdio, telnet, utf8;
    std::string com1, com2;
  };
  // One case to a line or two, as a table reads.
  // clang-format off
  const Case cases[] = {
      {"none", {}, std::nullopt, false, false, false, "/dev/ttyS0", "/dev/ttyS1"},
      {"a socket: telnet on", {{"MORVANE_SOCKET", "3"}}, "3", false, true, false, "/dev/ttyS0",
       "/dev/ttyS1"},
      {"a socket, telnet off",
       {{"MORVANE_SOCKET", "3"}, {"MORVANE_TELNET", "0"}},
       "3", false, false, false, "/dev/ttyS0", "/dev/ttyS1"},
      {"an empty socket counts as unset", {{"MORVANE_SOCKET", ""}}, std::nullopt, false, false,
       false, "/dev/ttyS0", "/dev/ttyS1"},
      {"standard input and output, raw telnet and UTF-8",
       {{"MORVANE_STDIO", "1"}, {"MORVANE_TELNET", "1"}, {"MORVANE_UTF8", "1"}},
       std::nullopt, true, true, true, "/dev/ttyS0", "/dev/ttyS1"},
      {"switches other than 1 and 0 keep the default",
       {{"MORVANE_STDIO", "yes"}, {"MORVANE_TELNET", "on"}, {"MORVANE_UTF8", "2"}},
       std::nullopt, false, false, false, "/dev/ttyS0", "/dev/ttyS1"},
      {"COM devices named, an empty one counts as unset",
       {{"MORVANE_COM1", "/dev/ttyUSB0"}, {"MORVANE_COM2", ""}},
       std::nullopt, false, false, false, "/dev/ttyUSB0", "/dev/ttyS1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing::FakeProcess process;
    // Replaces the whole map, so a name the row leaves out is unset and its default is what gets
    // checked.
    process.settings = c.settings;
    const morvane::platform::LineSettings line = morvane::platform::read_line_settings(process);
    EXPECT_EQ(line.socket, c.socket);
    EXPECT_EQ(line.stdio, c.stdio);
    EXPECT_EQ(line.coding.telnet, c.telnet);
    EXPECT_EQ(line.coding.utf8, c.utf8);
    // Devices are numbered from 1, as COM ports are.
    EXPECT_EQ(line.com_device(1), c.com1);
    EXPECT_EQ(line.com_device(2), c.com2);
    // Holds for every row because none sets MORVANE_UTF8 to "auto"; even "2" must not start the
    // search.
    EXPECT_FALSE(line.find_utf8);
  }
}

// MORVANE_UTF8=auto: the door finds the caller's character set itself, and
// starts in code page 437.
TEST(LineSettings, Utf8FoundByTheDoorWhenAskedFor) {
  // "AUTO" shows that the match is case-sensitive: it counts as an unknown value, so both checks
  // below expect false.
  for (const char* value : {"auto", "AUTO", "1"}) {
    SCOPED_TRACE(value);
    morvane::testing::FakeProcess process;
    process.settings = {{"MORVANE_UTF8", value}};
    const morvane::platform::LineSettings line = morvane::platform::read_line_settings(process);
    // The std::string is needed, since == on two const char pointers would compare addresses, not
    // text.
    EXPECT_EQ(line.find_utf8, std::string(value) == "auto");
    EXPECT_EQ(line.coding.utf8, std::string(value) == "1");
  }
}

}  // namespace
