/*
 * Fails unless the shell finds both compiled-in program paths present and executable.
 */
#include <gtest/gtest.h>

#include <cstdlib>

TEST(Binaries, AreBuilt) {
  EXPECT_EQ(std::system("test -x " MORVANE_KRAVMSGS), 0);
  EXPECT_EQ(std::system("test -x " MORVANE_KRAVCHEK), 0);
}
