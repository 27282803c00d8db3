// The node's side of watching, on Linux: the watch socket and its watchers.
//
// Once the node is known (open()), the door listens on the node's watch
// socket (watch_socket_linux.h) when MORVANE_WATCH_DIR names a folder. The
// one event wait polls the socket and every watcher's connection along with
// the keyboard and the line; nothing here ever blocks or waits by itself.
//
// Each connection's peer is checked by its credentials (peer_access_linux.h)
// before anything is read from it. A kList request gets the node's summary;
// a kAttach makes the peer a watcher: it gets the whole 80x25 local screen,
// status rows included, drawn for its terminal's size by a ScreenPainter of
// its own, by differences, at each refresh. Sends never block: while a
// watcher has not taken what it was sent, its updates are dropped, and once
// it takes bytes again it gets the whole screen afresh.
//
// One watcher types at a time: the one that has been attached longest.
// Its bytes go through a key decoder of its own (the local keyboard's
// decoder), and keys() gives its keys as a Keyboard; the others only look,
// and what they type is dropped. When it leaves, the keys pass to the next
// in order of attaching, who is told so (kTyping).
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvane/platform/clock.h"
#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/platform/console/video.h"
#include "morvane/platform/keyboard/key_decoder.h"
#include "morvane/platform/keyboard/keyboard.h"
#include "morvane/platform/process/process.h"
#include "morvane/platform/watch/peer_access_linux.h"
#include "morvane/platform/watch/watch.h"
#include "morvane/platform/watch/watch_protocol.h"
#include "morvane/platform/watch/watch_socket_linux.h"

namespace morvane::platform {

// The gid of MORVANE_WATCH_GROUP's group (a name or a number); nothing, with
// `problem` set, when the system knows no such group.
std::optional<gid_t> watch_group(const std::string& name, std::string& problem);

class WatchServer : public Watch {
 public:
  // At most this many connections at once; more are refused.
  static constexpr int kMostConnections = 16;

  // `folder` empty: the node is never watched. A socket it cannot open is
  // told through `process` (standard error, never the caller's line, held
  // back while the local screen is on the terminal).
  WatchServer(const VirtualScreen& screen, Clock& clock, std::string folder,
              std::optional<gid_t> group, Process& process);
  ~WatchServer() override;
  WatchServer(const WatchServer&) = delete;
  WatchServer& operator=(const WatchServer&) = delete;

  void open(int node) override;
  void describe(const NodeSummary& summary) override;

  // Sends each watcher what changed on the screen since its last update.
  void refresh();
  // Adds the descriptors to poll to `into` (at most `room`); the typist's
  // connection is polled for keys only when `want_keys` and its decoded keys
  // have all been read. handle() then takes the same entries with their
  // revents: new connections, requests, keys, a watcher taking bytes again,
  // a watcher gone.
  int poll_descriptors(pollfd* into, int room, bool want_keys);
  void handle(const pollfd* polled, int count);
  // The typist's pending lone Esc, as TerminalKeyboard::ms_until_escape_timeout.
  int ms_until_escape_timeout();

  // The typist's keys (none while nobody types).
  Keyboard& keys() { return keys_; }
  // Whether the watcher at the keys may have the sysop's shell.
  bool typist_may_shell() const;
  // Runs the shell on the typist's terminal (watch_shell_linux.h); false
  // when nobody types. A program that cannot be started raises its failure.
  bool run_shell(const std::string& program);

  // The run is over: the last screen and kEnded to every watcher, every
  // connection closed, the socket removed. The destructor does it too.
  void finish();

  // Watchers attached now, and the socket's path ("" while none is open).
  int watchers() const;
  const std::string& path() const { return socket_ ? socket_->path : no_path_; }

 private:
  struct Connection;
  class TypistKeys : public Keyboard {
   public:
    explicit TypistKeys(WatchServer& server) : server_(server) {}
    bool key_waiting() override;
    int read_byte() override;
    int peek_byte() override;

   private:
    WatchServer& server_;
  };

  void accept_all();
  void take_bytes(Connection& connection);
  void act_on(Connection& connection, watch::Frame& frame);
  void queue(Connection& connection, watch::Message type, std::string_view payload = {});
  void flush(Connection& connection);
  void paint(Connection& connection);
  void drop_closed();
  Connection* typist() const;

  const VirtualScreen& screen_;
  Clock& clock_;
  std::string folder_;
  std::optional<gid_t> group_;
  Process& process_;
  std::optional<WatchSocket> socket_;
  int node_ = -1;
  NodeSummary summary_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<Connection*> polled_;  // the connections of the last poll_descriptors(), in order
  bool listener_polled_ = false;
  std::uint64_t attachments_ = 0;
  std::uint64_t typing_as_ = 0;  // attached_as of the watcher last told it types
  TypistKeys keys_{*this};
  const std::string no_path_;
};

}  // namespace morvane::platform
