// Racing children; see the header.
#include "tests/support/racing_children.h"

#include <sys/wait.h>
#include <unistd.h>

namespace morvane::testing_support {

namespace {

// Reads until the end of the pipe: the children wait so on a closed gate.
void wait_for_the_end_of(int fd) {
  char byte;
  while (read(fd, &byte, 1) > 0) {
  }
}

}  // namespace

std::vector<std::string> race_in_children(
    int count, const std::function<void(int child, const Report& report)>& body) {
  int gate[2];
  int told[2];
  int end[2];
  std::vector<std::string> reports(static_cast<std::size_t>(count));
  if (pipe(gate) != 0 || pipe(told) != 0 || pipe(end) != 0) return reports;
  std::vector<pid_t> children;
  for (int child = 0; child < count; ++child) {
    const pid_t pid = fork();
    if (pid < 0) break;
    if (pid == 0) {
      close(gate[1]);
      close(told[0]);
      close(end[1]);
      wait_for_the_end_of(gate[0]);  // all go at once when the gate closes
      bool reported = false;
      const Report report = [&](const std::string& text) {
        if (reported) return;
        reported = true;
        // One write of at most PIPE_BUF bytes: the reports never mix.
        const std::string message = std::string(1, static_cast<char>(child)) +
                                    static_cast<char>(text.size() < 255 ? text.size() : 255) +
                                    text.substr(0, 255);
        [[maybe_unused]] ssize_t written = write(told[1], message.data(), message.size());
        wait_for_the_end_of(end[0]);
      };
      body(child, report);
      report("");
      _exit(0);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(told[1]);
  close(end[0]);
  close(gate[1]);  // go
  for (std::size_t got = 0; got < children.size(); ++got) {
    unsigned char head[2];
    if (read(told[0], head, 2) != 2) break;
    std::string report(head[1], '\0');
    for (std::size_t have = 0; have < report.size();) {
      const ssize_t count_read = read(told[0], report.data() + have, report.size() - have);
      if (count_read <= 0) break;
      have += static_cast<std::size_t>(count_read);
    }
    if (head[0] < reports.size()) reports[head[0]] = report;
  }
  close(end[1]);
  close(told[0]);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  return reports;
}

}  // namespace morvane::testing_support
