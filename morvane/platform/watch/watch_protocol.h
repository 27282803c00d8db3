// What a node's door and morvane-watch say to each other on the node's
// watch socket.
//
// The stream is a run of frames: a type byte, the payload's length as two
// bytes (high byte first), the payload. The watcher opens with one request:
// kList (the door answers kSummary and hangs up) or kAttach (the door sends
// kTyping, then the screen, and takes keys). The door answers a peer it does
// not let watch with kRefused, its reason as text, and hangs up.
//
//   watcher -> door
//     kList     no payload
//     kAttach   rows, columns (two bytes each), then the watcher's TERM
//     kKeys     bytes typed at the watcher's terminal
//     kSize     rows, columns: the watcher's terminal has a new size
//   door -> watcher
//     kSummary  node, caller, door, time left (HH:MM), parted by tabs, code page 437
//     kRefused  why this peer may not watch, as text
//     kTyping   one byte: 1 the watcher's keys act on the node, 0 it looks only
//     kScreen   bytes for the watcher's terminal, as they are
//     kShellBegins, kShellEnds
//               a shell on the watcher's terminal starts and ends: in between,
//               kScreen carries the shell's output for the terminal's own
//               screen, and kKeys and kSize go to the shell
//     kEnded    the run is over; the door hangs up
//
// FrameReader takes the stream in any pieces and gives whole frames; what it
// holds is only what has not been given back yet (held()), so whoever feeds
// it bounds it by how much it feeds before asking for the frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::platform::watch {

enum class Message : char {
  kList = 'L',
  kAttach = 'A',
  kKeys = 'K',
  kSize = 'Z',
  kSummary = 'N',
  kRefused = 'R',
  kTyping = 'T',
  kScreen = 'S',
  kShellBegins = 'B',
  kShellEnds = 'E',
  kEnded = 'X',
};

inline constexpr std::size_t kHeaderSize = 3;
inline constexpr std::size_t kMaxPayload = 65535;

// One frame; a payload longer than kMaxPayload is sent as several frames of
// the same type.
std::string frame(Message type, std::string_view payload = {});

// The rows-and-columns payload of kAttach and kSize (each cut to 1..65535);
// read_size() reads it back from the start of a payload, false when too short.
std::string size_payload(int rows, int columns);
bool read_size(std::string_view payload, int& rows, int& columns);

// The fields of a kSummary.
struct Summary {
  int node = 0;
  std::string caller;
  std::string door;
  std::string time_left;
};
std::string summary_payload(const Summary& summary);
// False when the payload has not four fields or the node is no number.
bool read_summary(std::string_view payload, Summary& summary);

struct Frame {
  Message type;
  std::string payload;
};

class FrameReader {
 public:
  void feed(std::string_view bytes);
  // The next whole frame, oldest first; false when none is complete.
  bool next(Frame& frame);
  // Bytes taken and not yet given back as frames.
  std::size_t held() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace morvane::platform::watch
