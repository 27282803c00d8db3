/*
 * Fixes the session state numbers at compile time, so a changed value stops the build before a
 * test runs, then checks how ChannelColumn turns a target column into the bytes that reach it.
 */
#include "morvane/toolkit/session.h"

#include <gtest/gtest.h>

#include "morvane/toolkit/session_state.h"

namespace {

namespace colour = morvane::toolkit::colour;
namespace input_mode = morvane::toolkit::input_mode;
namespace status_page = morvane::toolkit::status_page;
namespace node_state = morvane::toolkit::node_state;
namespace error_mode = morvane::toolkit::error_mode;

// A door sets the number fields as the system does: the names keep its
// numbers.
static_assert(colour::kBlack == 0 && colour::kRed == 1 && colour::kGreen == 2 &&
              colour::kYellow == 3 && colour::kBlue == 4 && colour::kMagenta == 5 &&
              colour::kCyan == 6 && colour::kWhite == 7);
static_assert(input_mode::kNone == 0 && input_mode::kLine == 1 && input_mode::kAnyKey == 2 &&
              input_mode::kOneKey == 3 && input_mode::kPollEcho == 4 && input_mode::kPoll == 5);
static_assert(status_page::kMessage == 0 && status_page::kKeyHelp == 1 &&
              status_page::kStandard == 2 && status_page::kAreas == 3 &&
              status_page::kCallerRecord == 4 && status_page::kCredit == 5 &&
              status_page::kShellRefused == 6 && status_page::kSysopFlag == 7 &&
              status_page::kFlagGroup == 8 && status_page::kMemory == 9 &&
              status_page::kAlias == 10);
static_assert(node_state::kOneNodeAtATime == 0 && node_state::kAnyNumberOfNodes == 1 &&
              node_state::kLockHeld == 2);
static_assert(error_mode::kNone == 0 && error_mode::kSkipped == 1 &&
              error_mode::kSkipMissing == 53 && error_mode::kRetryLocks == 70);

TEST(ChannelColumn, TabWritesBlanksUpToTheColumnOrALineEndFirst) {
  morvane::toolkit::ChannelColumn column;
  // Columns count from 1, so column 10 is 10 - 1 = 9 blanks away. The call only returns the text;
  // the position stays at 1 until advance() is given output.
  EXPECT_EQ(column.tab_to(10), std::string(9, ' '));
  column.advance("hello world");  // now at column 12
  // Blanks cannot move back from 12 to 10, so a line end returns to column 1 first.
  EXPECT_EQ(column.tab_to(10), "\r\n" + std::string(9, ' '));
  // Equal columns need nothing, not a new line. Had the call before moved the position to 10, two
  // blanks would come here.
  EXPECT_EQ(column.tab_to(12), "");
  column.advance("\r\n");
  // The line end resets the count instead of adding two to 12.
  EXPECT_EQ(column.column, 1);
}

}  // namespace
