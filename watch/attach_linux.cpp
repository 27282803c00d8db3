// The attached watcher: raw terminal, screen frames out, keys in.
#include "watch/attach_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/platform/console/terminal_restore_linux.h"
#include "morvane/platform/process/signals_linux.h"
#include "morvane/platform/watch/watch_protocol.h"
#include "morvane/platform/watch/watch_screen_filter.h"
#include "morvane/platform/write_all_linux.h"
#include "watch/client_linux.h"

namespace morvane::watch {

namespace {

using platform::watch::Frame;
using platform::watch::FrameReader;
using platform::watch::Message;

// How long the node is given to answer the attach.
constexpr int kAnswerMs = 5000;

// Carries a window resize from the signal handler to the poll loop in attach(): on_resize writes
// end 1, the loop reads end 0. Both stay -1 when there is no pipe.
int resize_pipe[2] = {-1, -1};

// Does no more than write one byte, the literal's terminating null, because few calls are allowed
// in a signal handler. errno is put back for the code that was interrupted.
extern "C" void on_resize(int) {
  const int saved = errno;
  (void)!write(resize_pipe[1], "", 1);
  errno = saved;
}

// The terminal comes first, since raise() under the default action ends the process. Raising the
// same number lets the parent see which signal ended it.
extern "C" void on_end(int number) {
  platform::restore_terminal();
  signal(number, SIG_DFL);
  raise(number);
}

void set_title(int node, bool typing) {
  const std::string title = "node " + std::to_string(node) + (typing ? "" : " (looking)");
  platform::write_all(1, "\x1b]2;" + title + "\x07");
}

// The terminal in raw mode and on the alternate screen until put back.
class RawTerminal {
 public:
  RawTerminal() {
    // With no saved settings nothing else is touched, and put_back() has nothing to undo.
    saved_ = platform::enter_raw_mode(0);
    if (!saved_) return;
    // Armed before the alternate screen is entered, so that a signal arriving between the two
    // steps still finds the restore in place.
    platform::arm_screen_restore(1, platform::ScreenPainter::leave_sequence());
    platform::write_all(1, platform::ScreenPainter::enter_sequence());
  }
  ~RawTerminal() { put_back(); }
  // Runs its steps once: the reset of saved_ makes the destructor's later call do nothing.
  void put_back() {
    if (!saved_) return;
    platform::disarm_screen_restore();
    platform::write_all(1, platform::ScreenPainter::leave_sequence());
    platform::leave_raw_mode(0, *saved_);
    saved_.reset();
  }

 private:
  std::optional<termios> saved_;
};

}  // namespace

// Returns 2 without a terminal on both standard input and output, 1 when the node can't be
// reached, stays silent or refuses, and 0 however the watching ends after that.
int attach(const std::string& path, int node, uid_t doors) {
  if (!isatty(0) || !isatty(1)) {
    std::fprintf(stderr, "morvane-watch: watching a node needs a terminal\n");
    return 2;
  }
  std::string problem;
  const platform::UniqueDescriptor connection = connect_to_node(path, node, doors, problem);
  const int fd = connection.get();
  if (!connection.valid()) {
    std::fprintf(stderr, "morvane-watch: %s\n", problem.c_str());
    return 1;
  }
  int rows = 0;
  int columns = 0;
  platform::terminal_size(1, rows, columns);
  const char* term = std::getenv("TERM");
  FrameReader reader;
  Frame frame{};
  // A node that refuses this user answers at once and hangs up, perhaps
  // before the attach has gone out: its answer is read even when the send
  // found the node gone.
  send_frame(fd, Message::kAttach,
             platform::watch::size_payload(rows, columns) + (term ? term : ""));
  if (!next_frame(fd, reader, frame, kAnswerMs)) {
    std::fprintf(stderr, "morvane-watch: node %d does not answer\n", node);
    return 1;
  }
  if (frame.type == Message::kRefused) {
    std::fprintf(stderr, "morvane-watch: node %d refuses: %s\n", node,
                 platform::watch::shown_harmlessly(frame.payload).c_str());
    return 1;
  }

  // Without a pipe the watching still runs; only size changes go unreported. Non-blocking matters
  // at both ends: the handler can't hang on a full pipe, and the draining loop stops once it is
  // empty.
  if (pipe2(resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) resize_pipe[0] = resize_pipe[1] = -1;
  platform::ignore_unused_signals();
  for (int number : platform::kEndSignals) platform::install_signal_handler(number, on_end);
  platform::install_signal_handler(SIGHUP, on_end);
  if (resize_pipe[1] >= 0) platform::install_signal_handler(SIGWINCH, on_resize);
  // Stands unless the node ends its run or hangs up, so it also covers a lost terminal.
  std::string ending = "detached from node " + std::to_string(node) + "; it runs on";
  {
    RawTerminal terminal;
    platform::watch::ScreenFilter filter;
    // The answer to the attach may already carry the typing state: a single byte 1 means typing,
    // anything else looking.
    bool typing = frame.type == Message::kTyping && frame.payload == std::string(1, '\1');
    set_title(node, typing);
    bool attached = true;
    // Buffered frames are handled before poll() because it reports only unread bytes on the
    // socket, not those already held by the reader.
    while (attached) {
      // Frames already read come first.
      while (attached && reader.next(frame)) {
        switch (frame.type) {
          case Message::kScreen:
            if (!platform::write_all(1, filter.pass(frame.payload))) attached = false;
            break;
          case Message::kTyping:
            typing = frame.payload == std::string(1, '\1');
            set_title(node, typing);
            break;
          case Message::kShellBegins:
            filter.set_mode(platform::watch::ScreenFilter::Mode::kShell);
            // The shell's output goes to the normal screen; kShellEnds goes back to the alternate
            // one.
            platform::write_all(1, platform::ScreenPainter::leave_sequence());
            break;
          case Message::kShellEnds:
            filter.set_mode(platform::watch::ScreenFilter::Mode::kScreen);
            platform::write_all(1, platform::ScreenPainter::enter_sequence());
            break;
          case Message::kEnded:
            ending = "node " + std::to_string(node) + "'s run has ended";
            attached = false;
            break;
          default: break;
        }
      }
      if (!attached) break;
      pollfd polled[3] = {{0, POLLIN, 0}, {fd, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
      // The resize entry is last, so a count of 2 leaves it out.
      if (poll(polled, resize_pipe[0] >= 0 ? 3 : 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (polled[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char typed[512];
        const ssize_t got = read(0, typed, sizeof typed);
        if (got <= 0 && !(got < 0 && errno == EINTR)) break;  // the terminal is gone
        // An interrupted read counts as no keys, and the turn goes on to the other descriptors.
        std::string_view keys(typed, got > 0 ? static_cast<std::size_t>(got) : 0);
        const std::size_t detach = keys.find(kDetachKey);
        // Keys typed ahead of the detach key still reach the node, later ones are dropped: "ab",
        // detach, "c" sends "ab". Without a detach key, npos makes substr take everything.
        if (!keys.substr(0, detach).empty() &&
            !send_frame(fd, Message::kKeys, keys.substr(0, detach))) {
          ending = "node " + std::to_string(node) + " has hung up";
          break;
        }
        if (detach != std::string_view::npos) break;
      }
      if (polled[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[16384];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          ending = "node " + std::to_string(node) + " has hung up";
          break;
        }
        // A read may end in mid-frame; the loop's next turn takes out what is complete.
        reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      }
      if (resize_pipe[0] >= 0 && (polled[2].revents & POLLIN)) {
        char drained[64];
        // Several resizes waiting in the pipe end in one report of the current size.
        while (read(resize_pipe[0], drained, sizeof drained) > 0) {
        }
        platform::terminal_size(1, rows, columns);
        send_frame(fd, Message::kSize, platform::watch::size_payload(rows, columns));
      }
    }
    terminal.put_back();
  }
  // Printed once the normal screen is back, so that the message stays visible.
  std::fprintf(stderr, "morvane-watch: %s\n", ending.c_str());
  return 0;
}

}  // namespace morvane::watch
