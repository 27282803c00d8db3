// Asking every node of the watch folder for its summary; see the header.
#include "watch/node_list_linux.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "morvane/platform/watch/watch_screen_filter.h"
#include "morvane/platform/watch/watch_socket_linux.h"
#include "watch/client_linux.h"

namespace morvane::watch {

namespace {

using platform::watch::Frame;
using platform::watch::FrameReader;
using platform::watch::Message;

// How long a node is given to answer: a node in the sysop's shell answers
// only once the shell is left.
constexpr int kAnswerMs = 2000;

// The node number of "node<N>.sock", or -1.
int node_of(const std::string& name) {
  const std::string prefix = "node";
  const std::string suffix = ".sock";
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return -1;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size() - suffix.size();
  int node = -1;
  const auto [end, error] = std::from_chars(first, last, node);
  return error == std::errc() && end == last && node >= 0 ? node : -1;
}

// Cut or padded to `width` characters: each byte of the node's text is one
// character of code page 437, and one as it is shown (control bytes as
// their glyphs).
std::string fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return platform::watch::shown_harmlessly(text);
}

// A node asked for its summary: the connection the answer comes on, or
// none with the line already written (why there is no connection).
struct Asked {
  platform::UniqueDescriptor connection;
  std::string line;
};

Asked ask(const std::string& folder, int node, uid_t doors) {
  char number[16];
  std::snprintf(number, sizeof number, "%4d  ", node);
  Asked asked{{}, number};
  std::string problem;
  asked.connection =
      connect_to_node(platform::watch_socket_path(folder, node), node, doors, problem);
  if (!asked.connection.valid()) {
    asked.line += "(" + platform::watch::shown_harmlessly(problem) + ")\n";
    return asked;
  }
  // A refusal may come, and the node hang up, before the request has gone
  // out: the answer is read whether or not the send went through.
  send_frame(asked.connection.get(), Message::kList);
  return asked;
}

// The rest of the node's line: its answer, waited for up to `timeout_ms`.
std::string answer(int fd, int timeout_ms) {
  FrameReader reader;
  Frame frame{};
  if (!next_frame(fd, reader, frame, timeout_ms)) return "(no answer: busy, or not a node)\n";
  if (frame.type == Message::kRefused)
    return "(" + platform::watch::shown_harmlessly(frame.payload) + ")\n";
  platform::watch::Summary summary;
  if (frame.type == Message::kSummary && platform::watch::read_summary(frame.payload, summary))
    return fitted(summary.caller, 26) + "  " + fitted(summary.door, 24) + "  " +
           platform::watch::shown_harmlessly(summary.time_left) + "\n";
  return "(an answer that is no node's)\n";
}

}  // namespace

std::string node_list(const std::string& folder, uid_t doors) {
  // Every node is asked first and the answers are read after, against one
  // deadline: nodes that do not answer (one in the sysop's shell) cost the
  // list kAnswerMs in all, not each.
  std::map<int, Asked> nodes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const int node = node_of(entry.path().filename().string());
    if (node >= 0) nodes[node] = ask(folder, node, doors);
  }
  if (nodes.empty()) return "No node is running.\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
  std::string table = "Node  " + fitted("Caller", 26) + "  " + fitted("Door", 24) + "  Time left\n";
  for (auto& [node, asked] : nodes) {
    if (asked.connection.valid()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      asked.line +=
          answer(asked.connection.get(), static_cast<int>(std::max<long long>(left.count(), 0)));
      asked.connection.reset();
    }
    table += asked.line;
  }
  return table;
}

}  // namespace morvane::watch
