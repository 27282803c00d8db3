// Asking every node of the watch folder for its summary; see the header.
#include "watch/node_list_linux.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/cp437.h"
#include "platform/watch_socket_linux.h"
#include "watch/client_linux.h"

namespace watch {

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
// character of code page 437, and one after its translation to UTF-8.
std::string fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return platform::cp437_to_utf8(text);
}

std::string line_for(const std::string& folder, int node) {
  char number[16];
  std::snprintf(number, sizeof number, "%4d  ", node);
  std::string problem;
  const int fd = connect_to_node(platform::watch_socket_path(folder, node), node, problem);
  if (fd < 0) return std::string(number) + "(" + problem + ")\n";
  FrameReader reader;
  Frame frame{};
  std::string line = number;
  // A refusal may come, and the node hang up, before the request has gone
  // out: the answer is read whether or not the send went through.
  send_frame(fd, Message::kList);
  if (!next_frame(fd, reader, frame, kAnswerMs)) {
    line += "(no answer: busy, or not a node)\n";
  } else if (frame.type == Message::kRefused) {
    line += "(" + frame.payload + ")\n";
  } else {
    platform::watch::Summary summary;
    if (frame.type == Message::kSummary && platform::watch::read_summary(frame.payload, summary))
      line += fitted(summary.caller, 26) + "  " + fitted(summary.door, 24) + "  " +
              summary.time_left + "\n";
    else
      line += "(an answer that is no node's)\n";
  }
  close(fd);
  return line;
}

}  // namespace

std::string node_list(const std::string& folder) {
  std::map<int, std::string> lines;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const int node = node_of(entry.path().filename().string());
    if (node >= 0) lines[node] = line_for(folder, node);
  }
  if (lines.empty()) return "No node is running.\n";
  std::string table = "Node  " + fitted("Caller", 26) + "  " + fitted("Door", 24) + "  Time left\n";
  for (const auto& [node, line] : lines) table += line;
  return table;
}

}  // namespace watch
