// The caller on standard input and output.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "morvane/platform/console/terminal_restore_linux.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/lines/lines_linux.h"
#include "morvane/platform/lines/port_open_text.h"

namespace morvane::platform {

namespace {

constexpr std::uint8_t kStatusDataSetReady = 0x20;
constexpr std::uint8_t kStatusClearToSend = 0x10;

// SO_TYPE can be read only from a socket, so a failed call is the answer "no"; a descriptor that
// is not open gives the same answer.
bool is_socket(int fd) {
  int type = 0;
  socklen_t length = sizeof type;
  return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0;
}

// write() with SIGPIPE held back: a broken pipe gives EPIPE, and the signal
// it raised is taken away before the mask is put back, so it is never seen.
ssize_t write_without_sigpipe(int fd, const char* from, std::size_t size) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE already pending before the write came from elsewhere. It is left pending, since
  // taking it below would lose a signal this write did not raise.
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  ssize_t count = ::write(fd, from, size);
  // The caller chooses its result by errno, and sigtimedwait() may overwrite it, so the value from
  // write() is kept here and put back at the end.
  int error_number = errno;
  if (count < 0 && error_number == EPIPE && !already_pending) {
    timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error_number;
  return count;
}

// Device and inode together identify a file, so two descriptor numbers can match. If either
// fstat() fails, the two count as different.
bool same_file(int a, int b) {
  struct stat one {};
  struct stat other {};
  if (::fstat(a, &one) != 0 || ::fstat(b, &other) != 0) return false;
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Used for reads as well as writes: these errors end the call as kGone, while others become a
// kDeviceIo failure.
bool output_gone(int error_number) {
  return error_number == EPIPE || error_number == EIO || error_number == ECONNRESET ||
         error_number == ENOTCONN;
}

}  // namespace

StdioLine::StdioLine(int read_fd, int write_fd, LineCodingOptions coding, Clock& clock,
                     std::function<bool()> hangup_signalled)
    : DescriptorLine(coding, clock),
      read_fd_(read_fd),
      write_fd_(write_fd),
      hangup_signalled_(std::move(hangup_signalled)) {}

// Does nothing more after close(), because both helpers accept having nothing left to undo;
// without a close() the terminal still gets its settings back.
StdioLine::~StdioLine() {
  restore_terminal();
  release_send_descriptor();
}

void StdioLine::open(const Bytes& open_text) {
  if (is_open()) throw Failure(failure::kFileAlreadyOpen, "the line is already open");
  parse_port_open_text(open_text);  // checked as for a port; the device means nothing here
  // F_GETFL fails on a closed descriptor. Checking both before anything is changed leaves the
  // terminal alone when open() throws here.
  if (::fcntl(read_fd_, F_GETFL) < 0 || ::fcntl(write_fd_, F_GETFL) < 0)
    throw Failure(failure::kDeviceUnavailable, "standard input or output is not open");

  release_send_descriptor();
  send_fd_ = write_fd_;
  send_is_socket_ = is_socket(write_fd_);
  // A socket counts whatever its flags, because send_raw() passes MSG_DONTWAIT on each call.
  send_never_blocks_ = send_is_socket_ || (::fcntl(write_fd_, F_GETFL) & O_NONBLOCK) != 0;
  output_is_input_ = same_file(read_fd_, write_fd_);
  // O_NONBLOCK belongs to the open file description, which other processes may share. Opening the
  // same file again through /proc gives a separate description, so the flag set there does not
  // reach theirs. If that open fails, send_raw() falls back to poll() and limited writes.
  if (!send_never_blocks_) {
    std::string path = "/proc/self/fd/" + std::to_string(write_fd_);
    UniqueDescriptor own(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (own.valid()) {
      send_fd_ = own.get();
      own_send_fd_ = std::move(own);
      send_never_blocks_ = true;
    }
  }

  // Settings already saved are not replaced, so what is restored stays the state from before raw
  // mode was first entered.
  if (!saved_terminal_) saved_terminal_ = enter_raw_mode(read_fd_);
  control_bits_ = modem::kControlDtr;
  begin_session();
}

void StdioLine::close() {
  if (!is_open()) return;
  end_session();
  restore_terminal();
  release_send_descriptor();
}

void StdioLine::restore_terminal() {
  if (!saved_terminal_) return;
  leave_raw_mode(read_fd_, *saved_terminal_);
  // Forgetting the settings makes a second call do nothing and lets the next open() save afresh.
  saved_terminal_.reset();
}

void StdioLine::release_send_descriptor() {
  own_send_fd_.reset();
  // Once the owned descriptor is closed, its number may be given to another file, so it must not
  // be kept.
  send_fd_ = -1;
}

std::uint8_t StdioLine::modem_status() {
  if (hung_up()) return 0;
  if (hangup_signalled_ && hangup_signalled_()) {
    mark_hung_up();
    return 0;
  }
  // The output asks for no events: poll() reports POLLHUP, POLLERR and POLLNVAL regardless, and
  // asking for POLLOUT would only add wake-ups for free room.
  pollfd watch[2] = {{read_fd_, POLLIN, 0}, {write_fd_, 0, 0}};
  if (::poll(watch, 2, 0) > 0) {
    for (const pollfd& one : watch) {
      if ((one.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        mark_hung_up();
        return 0;
      }
    }
  }
  return modem::kStatusCarrierDetect | kStatusDataSetReady | kStatusClearToSend;
}

DescriptorLine::TransferResult StdioLine::receive_raw(char* into, std::size_t room) {
  // The board's descriptor keeps its blocking mode: read only what poll() says is there.
  pollfd watch{read_fd_, POLLIN, 0};
  int ready = ::poll(&watch, 1, 0);
  if (ready < 0) {
    if (errno == EINTR) return {Transfer::kWouldBlock};
    throw Failure(failure::kDeviceIo,
                  std::string("poll on standard input: ") + std::strerror(errno));
  }
  if (ready == 0) return {Transfer::kWouldBlock};
  // POLLIN is tested first because a pipe whose writer has closed can show POLLIN and POLLHUP
  // together; its remaining bytes are still read.
  if ((watch.revents & POLLIN) == 0) return {Transfer::kGone};  // hang-up or error, nothing left
  for (;;) {
    ssize_t count = ::read(read_fd_, into, room);
    if (count > 0) return {Transfer::kMoved, static_cast<std::size_t>(count)};
    if (count == 0) return {Transfer::kGone};  // end of input
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {Transfer::kWouldBlock};
    if (output_gone(errno)) return {Transfer::kGone};
    throw Failure(failure::kDeviceIo, std::string("standard input: ") + std::strerror(errno));
  }
}

DescriptorLine::TransferResult StdioLine::send_raw(const char* from, std::size_t size) {
  int fd = write_descriptor();
  if (!send_never_blocks_) {
    pollfd watch{fd, POLLOUT, 0};
    int ready = ::poll(&watch, 1, 0);
    if (ready < 0 && errno != EINTR)
      throw Failure(failure::kDeviceIo,
                    std::string("poll on standard output: ") + std::strerror(errno));
    // Below zero only EINTR is left here, and it is treated like zero: nothing was sent and the
    // caller can try again.
    if (ready <= 0) return {Transfer::kWouldBlock};
    if ((watch.revents & POLLOUT) == 0) return {Transfer::kGone};
    // A blocking write() may wait until the whole size is taken, even after POLLOUT, so only a
    // limited piece is offered; the returned count tells how much went.
    size = std::min(size, kStdioWriteChunk);
  }
  for (;;) {
    // MSG_NOSIGNAL exists for send() only, so other outputs need the signal mask handling.
    ssize_t count = send_is_socket_ ? ::send(fd, from, size, MSG_NOSIGNAL | MSG_DONTWAIT)
                                    : write_without_sigpipe(fd, from, size);
    if (count > 0) return {Transfer::kMoved, static_cast<std::size_t>(count)};
    if (count == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return {Transfer::kWouldBlock};
    if (errno == EINTR) continue;
    if (output_gone(errno)) return {Transfer::kGone};
    throw Failure(failure::kDeviceIo, std::string("standard output: ") + std::strerror(errno));
  }
}

}  // namespace morvane::platform
