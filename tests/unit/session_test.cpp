#include "morvane/toolkit/session.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelColumn, TabWritesBlanksUpToTheColumnOrALineEndFirst) {
  morvane::toolkit::ChannelColumn column;
  EXPECT_EQ(column.tab_to(10), std::string(9, ' '));
  column.advance("hello world");  // now at column 12
  EXPECT_EQ(column.tab_to(10), "\r\n" + std::string(9, ' '));
  EXPECT_EQ(column.tab_to(12), "");
  column.advance("\r\n");
  EXPECT_EQ(column.column, 1);
}

}  // namespace
