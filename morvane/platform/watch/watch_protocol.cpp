// The frames of the watch socket; see the header.
#include "morvane/platform/watch/watch_protocol.h"

#include <algorithm>
#include <charconv>

namespace morvane::platform::watch {

namespace {

void put_number(std::string& out, int value) {
  const int clamped = std::clamp(value, 1, 65535);
  out += static_cast<char>((clamped >> 8) & 0xFF);
  out += static_cast<char>(clamped & 0xFF);
}

int number_at(std::string_view bytes, std::size_t at) {
  return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
}

}  // namespace

std::string frame(Message type, std::string_view payload) {
  std::string out;
  do {
    const std::size_t length = std::min(payload.size(), kMaxPayload);
    out += static_cast<char>(type);
    out += static_cast<char>((length >> 8) & 0xFF);
    out += static_cast<char>(length & 0xFF);
    out.append(payload.substr(0, length));
    payload.remove_prefix(length);
  } while (!payload.empty());
  return out;
}

std::string size_payload(int rows, int columns) {
  std::string out;
  put_number(out, rows);
  put_number(out, columns);
  return out;
}

bool read_size(std::string_view payload, int& rows, int& columns) {
  if (payload.size() < 4) return false;
  rows = number_at(payload, 0);
  columns = number_at(payload, 2);
  return rows > 0 && columns > 0;
}

std::string summary_payload(const Summary& summary) {
  std::string out = std::to_string(summary.node);
  for (const std::string* field : {&summary.caller, &summary.door, &summary.time_left}) {
    out += '\t';
    for (char c : *field) out += c == '\t' ? ' ' : c;
  }
  return out;
}

bool read_summary(std::string_view payload, Summary& summary) {
  std::string_view fields[4];
  for (int n = 0; n < 4; ++n) {
    const std::size_t tab = payload.find('\t');
    if ((tab == std::string_view::npos) != (n == 3)) return false;
    fields[n] = payload.substr(0, tab);
    if (tab != std::string_view::npos) payload.remove_prefix(tab + 1);
  }
  const auto [end, error] =
      std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), summary.node);
  if (error != std::errc() || end != fields[0].data() + fields[0].size()) return false;
  summary.caller = fields[1];
  summary.door = fields[2];
  summary.time_left = fields[3];
  return true;
}

void FrameReader::feed(std::string_view bytes) {
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

bool FrameReader::next(Frame& frame) {
  const std::size_t left = buffer_.size() - start_;
  if (left < kHeaderSize) return false;
  const std::size_t length = static_cast<std::size_t>(number_at(buffer_, start_ + 1));
  if (left < kHeaderSize + length) return false;
  frame.type = static_cast<Message>(buffer_[start_]);
  frame.payload.assign(buffer_, start_ + kHeaderSize, length);
  start_ += kHeaderSize + length;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  return true;
}

}  // namespace morvane::platform::watch
