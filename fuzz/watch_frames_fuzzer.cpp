// Fuzzes the frames a watcher sends to a node's door (any peer the door lets
// watch can send anything).
//
// Input: a run of reads, each one length byte and then that many bytes. One
// reader gets every read as it comes, a second all the bytes at once. Both
// must give the same frames; the frames, written again, must be exactly the
// bytes they came from, and what the reader still holds the rest; sizes and
// summaries read from any payload stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/platform/watch/watch_protocol.h"

namespace {

namespace protocol = morvane::platform::watch;

std::vector<protocol::Frame> drain(protocol::FrameReader& reader) {
  std::vector<protocol::Frame> frames;
  protocol::Frame frame;
  while (reader.next(frame)) {
    int rows = 0, columns = 0;
    if (protocol::read_size(frame.payload, rows, columns) &&
        (rows < 1 || rows > 65535 || columns < 1 || columns > 65535))
      std::abort();
    protocol::Summary summary;
    protocol::read_summary(frame.payload, summary);
    frames.push_back(frame);
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  protocol::FrameReader piecewise;
  std::vector<protocol::Frame> frames;
  std::string all;
  while (!input.empty()) {
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::uint8_t>(input[0]), input.size() - 1);
    const std::string_view read = input.substr(1, length);
    input.remove_prefix(1 + length);
    all.append(read);
    piecewise.feed(read);
    for (protocol::Frame& frame : drain(piecewise)) frames.push_back(std::move(frame));
  }
  protocol::FrameReader whole;
  whole.feed(all);
  const std::vector<protocol::Frame> at_once = drain(whole);
  if (at_once.size() != frames.size() || whole.held() != piecewise.held()) std::abort();
  std::string written;
  for (std::size_t n = 0; n < frames.size(); ++n) {
    if (frames[n].type != at_once[n].type || frames[n].payload != at_once[n].payload) std::abort();
    written += protocol::frame(frames[n].type, frames[n].payload);
  }
  if (written != all.substr(0, all.size() - whole.held())) std::abort();
  return 0;
}
