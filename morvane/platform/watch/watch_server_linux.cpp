// The watch socket's connections: access, requests, screens, keys.
#include "morvane/platform/watch/watch_server_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/process/shell_start_linux.h"
#include "morvane/platform/watch/watch_shell_linux.h"
#include "morvane/platform/write_all_linux.h"

namespace morvane::platform {

using watch::Message;

namespace {

// Bytes read from one connection per wake: far more than a sysop types.
constexpr std::size_t kReadChunk = 4096;
// A request bigger than this is no watcher's (kAttach with its TERM is a
// few dozen bytes; kKeys from a paste a few hundred).
constexpr std::size_t kMostHeld = 2 * (watch::kHeaderSize + watch::kMaxPayload);

}  // namespace

struct WatchServer::Connection {
  Connection(UniqueDescriptor descriptor, PeerAccess peer, const VirtualScreen& screen,
             Clock& clock)
      : fd(std::move(descriptor)), access(std::move(peer)), painter(screen), decoder(clock) {}

  UniqueDescriptor fd;
  PeerAccess access;
  bool attached = false;
  bool hang_up = false;  // once what is queued has gone out
  bool gone = false;     // closed: dropped at the next drop_closed()
  watch::FrameReader reader;
  std::string outgoing;
  ScreenPainter painter;
  KeyDecoder decoder;
  int rows = VirtualScreen::kRows;
  int columns = VirtualScreen::kColumns;
  std::string term;
  std::uint64_t attached_as = 0;  // order of attaching: the lowest types
  bool behind = false;            // an update was dropped: the whole screen when it catches up
};

namespace {

// The gid of the group called `name`, as the system's name services know it.
// The door programs are linked whole (static), and a static program cannot
// load the name-service modules the system may list besides its files (a
// lookup that reaches one ends such a program), so the C library's own
// lookup tool, getent, asks them: its answer is the group's line,
// "name:password:gid:members", and nothing when no such group is known.
// (getent takes a key of digits alone for a gid, which no group name is.)
std::optional<gid_t> group_by_name(const std::string& name) {
  if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  PipeEnds answer = open_pipe(O_CLOEXEC);
  if (!answer.read_end.valid()) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, answer.write_end.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "getent", database = "group", no_options = "--", key = name;
  char* arguments[] = {program.data(), database.data(), no_options.data(), key.data(), nullptr};
  pid_t child = -1;
  const int refused = posix_spawnp(&child, "getent", &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  answer.write_end.reset();
  if (refused != 0) return std::nullopt;
  std::string line;
  char chunk[512];
  ssize_t got = 0;
  while ((got = read(answer.read_end.get(), chunk, sizeof chunk)) != 0) {
    if (got > 0)
      line.append(chunk, static_cast<std::size_t>(got));
    else if (errno != EINTR)
      break;
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The gid is the third field.
  const std::size_t first = line.find(':');
  const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
  if (second == std::string::npos) return std::nullopt;
  gid_t number = 0;
  const char* start = line.data() + second + 1;
  const char* stop = line.data() + line.size();
  const auto [end, error] = std::from_chars(start, stop, number);
  if (error != std::errc() || end == start || (end != stop && *end != ':')) return std::nullopt;
  return number;
}

}  // namespace

std::optional<gid_t> watch_group(const std::string& name, std::string& problem) {
  gid_t number = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (!name.empty() && error == std::errc() && end == name.data() + name.size()) return number;
  if (std::optional<gid_t> found = group_by_name(name)) return found;
  problem = "MORVANE_WATCH_GROUP=" + name +
            ": no such group; only the node's own user and root can watch";
  return std::nullopt;
}

WatchServer::WatchServer(const VirtualScreen& screen, Clock& clock, std::string folder,
                         std::optional<gid_t> group, Process& process)
    : screen_(screen),
      clock_(clock),
      folder_(std::move(folder)),
      group_(group),
      process_(process) {}

WatchServer::~WatchServer() {
  finish();
}

void WatchServer::open(int node) {
  if (folder_.empty() || socket_) return;
  node_ = node;
  std::string problem;
  socket_ = open_watch_socket(folder_, node, group_, problem);
  if (!socket_)
    process_.tell_standard_error(problem + "; this run is not watched");
  else if (!problem.empty())
    process_.tell_standard_error(problem);
}

void WatchServer::describe(const NodeSummary& summary) {
  summary_ = summary;
}

int WatchServer::watchers() const {
  return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                        [](const auto& c) { return c->attached && !c->gone; }));
}

WatchServer::Connection* WatchServer::typist() const {
  Connection* first = nullptr;
  for (const auto& connection : connections_)
    if (connection->attached && !connection->gone && !connection->hang_up &&
        (first == nullptr || connection->attached_as < first->attached_as))
      first = connection.get();
  return first;
}

bool WatchServer::typist_may_shell() const {
  const Connection* at_the_keys = typist();
  return at_the_keys != nullptr && at_the_keys->access.may_shell;
}

void WatchServer::queue(Connection& connection, Message type, std::string_view payload) {
  connection.outgoing += watch::frame(type, payload);
}

void WatchServer::flush(Connection& connection) {
  if (connection.gone) return;
  // What does not go now goes when the socket takes bytes again.
  if (!send_queued(connection.fd.get(), connection.outgoing, connection.gone)) return;
  if (connection.hang_up) connection.gone = true;
}

void WatchServer::paint(Connection& connection) {
  if (!connection.attached || connection.gone || connection.hang_up) return;
  flush(connection);
  if (!connection.outgoing.empty()) {
    // Still taking the last update: this one is dropped.
    if (connection.painter.stale()) connection.behind = true;
    return;
  }
  if (connection.behind) {
    connection.behind = false;
    connection.painter.invalidate();
  }
  const std::string update = connection.painter.paint(connection.rows, connection.columns);
  if (update.empty()) return;
  queue(connection, Message::kScreen, update);
  flush(connection);
}

void WatchServer::refresh() {
  for (const auto& connection : connections_) paint(*connection);
  drop_closed();
}

int WatchServer::poll_descriptors(pollfd* into, int room, bool want_keys) {
  int count = 0;
  polled_.clear();
  listener_polled_ = false;
  if (socket_ && count < room) {
    into[count++] = pollfd{socket_->fd.get(), POLLIN, 0};
    listener_polled_ = true;
  }
  const Connection* at_the_keys = typist();
  for (const auto& connection : connections_) {
    if (count >= room) break;
    if (connection->gone) continue;
    short events = 0;
    if (connection.get() != at_the_keys || (want_keys && !connection->decoder.keys_buffered()))
      events |= POLLIN;
    if (!connection->outgoing.empty()) events |= POLLOUT;
    into[count++] = pollfd{connection->fd.get(), events, 0};
    polled_.push_back(connection.get());
  }
  return count;
}

void WatchServer::handle(const pollfd* polled, int count) {
  int slot = 0;
  if (listener_polled_ && slot < count) {
    if (polled[slot].revents & POLLIN) accept_all();
    ++slot;
  }
  for (Connection* connection : polled_) {
    if (slot >= count) break;
    const short events = polled[slot++].revents;
    if (events & POLLIN) take_bytes(*connection);
    if (events & POLLOUT) flush(*connection);
    if ((events & (POLLERR | POLLNVAL)) || ((events & POLLHUP) && !(events & POLLIN)))
      connection->gone = true;
  }
  polled_.clear();
  drop_closed();
}

void WatchServer::accept_all() {
  for (;;) {
    UniqueDescriptor fd(accept4(socket_->fd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd.valid()) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: all taken; anything else: the next wake tries again
    }
    PeerAccess access = peer_access(fd.get(), group_);
    if (static_cast<int>(connections_.size()) >= kMostConnections && access.may_watch) {
      access.may_watch = false;
      access.refusal = "node " + std::to_string(node_) + " has as many watchers as it takes";
    }
    if (!access.may_watch) {
      // Told why in one try, and hung up on; nothing it sends is read.
      const std::string refusal = watch::frame(Message::kRefused, access.refusal);
      (void)!send(fd.get(), refusal.data(), refusal.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      continue;
    }
    auto connection = std::make_unique<Connection>(std::move(fd), access, screen_, clock_);
    connections_.push_back(std::move(connection));
  }
}

void WatchServer::take_bytes(Connection& connection) {
  char buffer[kReadChunk];
  ssize_t got;
  do got = recv(connection.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
  while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (got <= 0) {
    connection.gone = true;
    return;
  }
  connection.reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  watch::Frame frame;
  while (!connection.gone && connection.reader.next(frame)) act_on(connection, frame);
  if (connection.reader.held() > kMostHeld) connection.gone = true;
}

void WatchServer::act_on(Connection& connection, watch::Frame& frame) {
  if (!connection.attached) {
    if (frame.type == Message::kList) {
      watch::Summary summary{node_, summary_.caller, summary_.door, summary_.time_left};
      queue(connection, Message::kSummary, watch::summary_payload(summary));
      connection.hang_up = true;
      flush(connection);
    } else if (frame.type == Message::kAttach) {
      int rows = 0, columns = 0;
      if (watch::read_size(frame.payload, rows, columns)) {
        connection.rows = rows;
        connection.columns = columns;
      }
      // The watcher's TERM, for its shell: a terminal type's name, nothing else.
      for (char c : std::string_view(frame.payload)
                        .substr(std::min<std::size_t>(4, frame.payload.size()), 64))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '+' ||
            c == '_')
          connection.term += c;
      connection.attached = true;
      connection.attached_as = ++attachments_;
      const bool types = typist() == &connection;
      if (types) typing_as_ = connection.attached_as;
      queue(connection, Message::kTyping, std::string(1, types ? 1 : 0));
      paint(connection);
    } else {
      connection.gone = true;  // not a watcher
    }
    return;
  }
  switch (frame.type) {
    case Message::kKeys:
      if (typist() == &connection) connection.decoder.feed(frame.payload);
      break;
    case Message::kSize: {
      int rows = 0, columns = 0;
      if (!watch::read_size(frame.payload, rows, columns)) break;
      connection.rows = rows;
      connection.columns = columns;
      connection.painter.invalidate();
      break;
    }
    default: break;
  }
}

void WatchServer::drop_closed() {
  bool dropped = false;
  for (auto& connection : connections_) {
    if (!connection->gone) continue;
    connection.reset();
    dropped = true;
  }
  if (!dropped) return;
  connections_.erase(std::remove(connections_.begin(), connections_.end(), nullptr),
                     connections_.end());
  Connection* now = typist();
  const std::uint64_t typing = now ? now->attached_as : 0;
  if (now != nullptr && typing != typing_as_) {
    queue(*now, Message::kTyping, std::string(1, 1));
    flush(*now);
  }
  typing_as_ = typing;
}

int WatchServer::ms_until_escape_timeout() {
  Connection* at_the_keys = typist();
  return at_the_keys ? at_the_keys->decoder.ms_until_escape_timeout() : -1;
}

bool WatchServer::TypistKeys::key_waiting() {
  Connection* at_the_keys = server_.typist();
  return at_the_keys != nullptr && at_the_keys->decoder.key_waiting();
}

int WatchServer::TypistKeys::read_byte() {
  Connection* at_the_keys = server_.typist();
  return at_the_keys ? at_the_keys->decoder.read_byte() : 0;
}

int WatchServer::TypistKeys::peek_byte() {
  Connection* at_the_keys = server_.typist();
  return at_the_keys ? at_the_keys->decoder.peek_byte() : 0;
}

bool WatchServer::run_shell(const std::string& program) {
  Connection* at_the_keys = typist();
  if (at_the_keys == nullptr) return false;
  Connection& watcher = *at_the_keys;
  // Nothing of what the watcher typed before the shell reaches it.
  watcher.decoder.clear();
  queue(watcher, Message::kShellBegins);
  queue(watcher, Message::kScreen, shell_notice(screen_, true));
  WatcherTerminal terminal{watcher.fd.get(), watcher.reader,  watcher.outgoing,
                           watcher.rows,     watcher.columns, watcher.term};
  bool gone = false;
  const int start_error = relay_shell(terminal, program, gone);
  watcher.rows = terminal.rows;
  watcher.columns = terminal.columns;
  if (gone) {
    watcher.gone = true;
  } else {
    queue(watcher, Message::kShellEnds);
    watcher.painter.invalidate();
    flush(watcher);
  }
  drop_closed();
  if (start_error != 0) throw Failure(failure_from_errno(start_error), "cannot start " + program);
  return true;
}

void WatchServer::finish() {
  for (const auto& connection : connections_) {
    paint(*connection);
    if (connection->attached && !connection->gone) {
      queue(*connection, Message::kEnded);
      flush(*connection);
    }
    connection->gone = true;
  }
  drop_closed();
  if (socket_) close_watch_socket(*socket_);
  socket_.reset();
}

}  // namespace morvane::platform
