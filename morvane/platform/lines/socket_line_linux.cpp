// The caller on a connected socket handed over by the board.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "morvane/platform/failure.h"
#include "morvane/platform/lines/lines_linux.h"
#include "morvane/platform/lines/port_open_text.h"

namespace morvane::platform {

namespace {

constexpr std::uint8_t kStatusDataSetReady = 0x20;
constexpr std::uint8_t kStatusClearToSend = 0x10;

// The errors that mean the peer is gone rather than that the line failed.
bool peer_gone(int error_number) {
  switch (error_number) {
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case ESHUTDOWN: return true;
    default: return false;
  }
}

}  // namespace

SocketLine::SocketLine(int socket_fd, LineCodingOptions coding, Clock& clock)
    : DescriptorLine(coding, clock), fd_(socket_fd) {}

void SocketLine::open(const Bytes& open_text) {
  if (is_open()) throw Failure(failure::kFileAlreadyOpen, "the line is already open");
  parse_port_open_text(open_text);  // checked as for a port; the device means nothing here
  int type = 0;
  socklen_t length = sizeof type;
  if (fd_ < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_TYPE, &type, &length) != 0)
    throw Failure(failure::kDeviceUnavailable,
                  "MORVANE_SOCKET " + std::to_string(fd_) + " is not a socket");
  // The board hands the socket over open across exec; nothing the door
  // starts holds the caller's line. Cannot fail on a descriptor that is open.
  (void)fcntl(fd_, F_SETFD, fcntl(fd_, F_GETFD) | FD_CLOEXEC);
  control_bits_ = modem::kControlDtr;
  begin_session();
}

std::uint8_t SocketLine::modem_status() {
  if (hung_up() || fd_ < 0) return 0;
  pollfd watch{fd_, POLLIN | POLLRDHUP, 0};
  if (::poll(&watch, 1, 0) > 0 &&
      (watch.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0) {
    mark_hung_up();
    return 0;
  }
  return modem::kStatusCarrierDetect | kStatusDataSetReady | kStatusClearToSend;
}

DescriptorLine::TransferResult SocketLine::receive_raw(char* into, std::size_t room) {
  for (;;) {
    ssize_t count = ::recv(fd_, into, room, MSG_DONTWAIT);
    if (count > 0) return {Transfer::kMoved, static_cast<std::size_t>(count)};
    if (count == 0) return {Transfer::kGone};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {Transfer::kWouldBlock};
    if (peer_gone(errno)) return {Transfer::kGone};
    throw Failure(failure::kDeviceIo,
                  "socket " + std::to_string(fd_) + ": receiving: " + std::strerror(errno));
  }
}

DescriptorLine::TransferResult SocketLine::send_raw(const char* from, std::size_t size) {
  for (;;) {
    ssize_t count = ::send(fd_, from, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) return {Transfer::kMoved, static_cast<std::size_t>(count)};
    if (count == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return {Transfer::kWouldBlock};
    if (errno == EINTR) continue;
    if (peer_gone(errno)) return {Transfer::kGone};
    throw Failure(failure::kDeviceIo,
                  "socket " + std::to_string(fd_) + ": sending: " + std::strerror(errno));
  }
}

}  // namespace morvane::platform
