#include "tests/support/door_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

void Descriptor::reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

Pipe::Pipe() {
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) == 0) {
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
  }
}

SocketPair::SocketPair() {
  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
    caller.reset(ends[0]);
    door.reset(ends[1]);
  }
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::vector<std::string> door_environment(const std::vector<std::string>& settings) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (text.rfind("MORVANE_", 0) == 0 || text.rfind("TERM=", 0) == 0) continue;
    entries.push_back(text);
  }
  entries.insert(entries.end(), settings.begin(), settings.end());
  return entries;
}

ChildSetup door_setup(const std::string& program, const TempDir& dir,
                      const std::vector<std::string>& settings,
                      std::vector<std::pair<int, int>> descriptors,
                      const std::vector<std::string>& words) {
  ChildSetup setup;
  setup.arguments.push_back(program);
  setup.arguments.insert(setup.arguments.end(), words.begin(), words.end());
  setup.environment = door_environment(settings);
  setup.directory = dir.path().string();
  setup.descriptors = std::move(descriptors);
  return setup;
}

void remote_caller(TestBoard& board) {
  board.drop.connect = "2400";
  board.drop.port_speed = "2400";
  board.drop.comm_port = "1";
  board.drop.chat_minutes = std::nullopt;
}

std::string written_back(DropFile drop) {
  drop.chat_minutes = 0;
  return drop.encode();
}

int row_of(const VtermScreen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row)
    if (screen.row_text(row).find(text) != std::string::npos) return row;
  return -1;
}

void expect_exit(const std::optional<ExitStatus>& status, int code) {
  ASSERT_TRUE(status.has_value()) << "the door was still running after the time-out";
  EXPECT_TRUE(status->exited && status->code == code)
      << "ended by " << describe(*status) << ", expected exit code " << code;
}

}  // namespace testing_support
