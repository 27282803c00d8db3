// The one owner of a descriptor: closed exactly once, by its last owner,
// never after it was released.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "morvane/platform/descriptor_linux.h"

namespace {

using morvane::platform::UniqueDescriptor;

// F_GETFD only reads the descriptor's flags, so asking changes nothing; the call gives -1 once the
// number is closed.
bool is_open(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

int open_null() {
  return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(UniqueDescriptor, ClosedOnceByItsLastOwner) {
  // Kept outside the block, so that the number can still be asked about when all three owners are
  // gone.
  int fd = -1;
  {
    UniqueDescriptor first(open_null());
    fd = first.get();
    ASSERT_TRUE(is_open(fd));
    UniqueDescriptor second(std::move(first));
    EXPECT_FALSE(first.valid());  // NOLINT(bugprone-use-after-move): what a move leaves
    EXPECT_EQ(second.get(), fd);
    UniqueDescriptor third;
    third = std::move(second);
    EXPECT_EQ(third.get(), fd);
    EXPECT_TRUE(is_open(fd));
  }
  EXPECT_FALSE(is_open(fd));
}

TEST(UniqueDescriptor, ResetClosesTheOldOneAndReleaseHandsItOn) {
  UniqueDescriptor held(open_null());
  const int old = held.get();
  // The new descriptor is opened while the old one is still held, so the two numbers differ and
  // the check of `old` cannot hit the new one.
  held.reset(open_null());
  EXPECT_FALSE(is_open(old)) << "the old descriptor closes at reset";
  const int released = held.release();
  EXPECT_FALSE(held.valid());
  // A reset with nothing held must leave the released number open.
  held.reset();
  EXPECT_TRUE(is_open(released)) << "a released descriptor is the caller's to close";
  close(released);
}

TEST(UniqueDescriptor, APipeHasTwoEndsThatCloseOnExec) {
  morvane::platform::PipeEnds ends = morvane::platform::open_pipe(O_CLOEXEC);
  ASSERT_TRUE(ends.read_end.valid() && ends.write_end.valid());
  EXPECT_NE(fcntl(ends.read_end.get(), F_GETFD) & FD_CLOEXEC, 0);
  // One byte fits in the pipe's buffer, so a single thread can write it and then read it without
  // blocking.
  ASSERT_EQ(write(ends.write_end.get(), "x", 1), 1);
  char got = 0;
  EXPECT_EQ(read(ends.read_end.get(), &got, 1), 1);
  EXPECT_EQ(got, 'x');
}

}  // namespace
