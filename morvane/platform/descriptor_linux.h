// The one owner of a Linux file descriptor.
//
// A UniqueDescriptor holds at most one descriptor and closes it exactly
// once: when the owner goes, when it is given another (reset()), never after
// it has been handed on (release(), or a move). It cannot be copied, so a
// descriptor has one owner at every moment, on every path out of a function,
// an exception's too. -1 is no descriptor.
//
// Closing here ignores close()'s result: on Linux the descriptor is gone
// whatever close() says, so there is nothing to retry, and an owner that
// must know of a lost write (a file written in full) closes the released
// descriptor itself and looks at the result.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace morvane::platform {

class UniqueDescriptor {
 public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(int fd) : fd_(fd) {}
  ~UniqueDescriptor() { reset(); }
  UniqueDescriptor(UniqueDescriptor&& other) noexcept : fd_(other.release()) {}
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueDescriptor(const UniqueDescriptor&) = delete;
  UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // The descriptor, no longer owned here: the caller closes it.
  int release() { return std::exchange(fd_, -1); }

  // Closes the descriptor held, if any, and holds `fd` instead.
  void reset(int fd = -1) {
    const int held = std::exchange(fd_, fd);
    if (held >= 0) ::close(held);
  }

 private:
  int fd_ = -1;
};

// The two ends of a new pipe (pipe2() with `flags`), both invalid when the
// system refuses one; errno tells why.
struct PipeEnds {
  UniqueDescriptor read_end;
  UniqueDescriptor write_end;
};
inline PipeEnds open_pipe(int flags) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, flags) != 0) return {};
  return {UniqueDescriptor(ends[0]), UniqueDescriptor(ends[1])};
}

}  // namespace morvane::platform
