// Running a command as a board does; see the header.
#include "tests/support/board_shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace morvane::testing_support {

namespace {

// Each search resumes where the last replacement began, so every mark goes: with /dev/pts/4, "cat
// <{device} >{device}" becomes "cat </dev/pts/4 >/dev/pts/4". A text without the mark comes back
// unchanged.
std::string with_device(std::string text, const std::string& device) {
  const std::string mark = "{device}";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), device);
  return text;
}

// Puts /dev/null in the place of descriptor `fd`: the file it was is closed
// here, and the number stays taken.
void close_in_place(int fd) {
  const int null_device = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::dup3(null_device, fd, O_CLOEXEC);
  ::close(null_device);
}

}  // namespace

BoardLaunch::BoardLaunch(const BoardCommand& c) : command_(c) {
  if (c.line == CallerLine::kSocketOnStdio) {
    auto [caller, door] = tcp_pair();
    tcp_caller_.reset(caller);
    tcp_door_.reset(door);
  }
  on_socket_ = c.line == CallerLine::kSocket || c.line == CallerLine::kSocketOnStdio;
  caller_fd_ = c.line == CallerLine::kSocket          ? local_socket_.caller.get()
               : c.line == CallerLine::kSocketOnStdio ? tcp_caller_.get()
                                                      : terminal_.controller();
  if (!terminal_.ok() || caller_fd_ < 0) {
    skipped_ = true;
    return;
  }
  const bool serial =
      c.line == CallerLine::kSerialDescriptor || c.line == CallerLine::kSerialDevice;
  if (serial) {
    termios raw{};
    if (::tcgetattr(terminal_.terminal(), &raw) == 0) {
      ::cfmakeraw(&raw);
      ::tcsetattr(terminal_.terminal(), TCSANOW, &raw);
    }
  }
  const std::string device = ::ttyname(terminal_.terminal());

  std::vector<std::string> environment = door_environment({programs_first_path(c.programs)});
  for (const std::string& setting : c.settings) environment.push_back(with_device(setting, device));

  ChildSetup setup;
  setup.arguments = c.arguments;
  if (setup.arguments.empty()) setup.arguments = {"/bin/sh", "-c", with_device(c.command, device)};
  setup.environment = environment;
  setup.directory = c.directory;
  setup.descriptors = {{2, errors_.write_end.get()}};
  switch (c.line) {
    case CallerLine::kSocket:
      setup.descriptors.push_back({kCallerDescriptor, local_socket_.door.get()});
      break;
    case CallerLine::kSerialDescriptor:
      setup.descriptors.push_back({kCallerDescriptor, terminal_.terminal()});
      break;
    case CallerLine::kSerialDevice: break;
    case CallerLine::kSocketOnStdio:
      setup.descriptors = {{0, tcp_door_.get()}, {1, tcp_door_.get()}, {2, tcp_door_.get()}};
      break;
    case CallerLine::kStdio:
    case CallerLine::kLocal:
      setup.descriptors.push_back({0, terminal_.terminal()});
      setup.descriptors.push_back({1, terminal_.terminal()});
      if (c.line == CallerLine::kLocal || c.controlling_terminal) setup.controlling_terminal = 0;
      break;
  }
  child_ = std::make_unique<ChildProcess>(setup);
  errors_.write_end.reset();
  local_socket_.door.reset();
  tcp_door_.reset();
  if (!child_->started()) return;
  // The door opens the device by its name: the test's side of the terminal
  // stays open until the door has it, or it would hang up.
  if (c.line != CallerLine::kSerialDevice) terminal_.close_terminal();

  screen_ = std::make_unique<VtermScreen>(c.rows, 80, c.caller_encoding);
  child_->collect(caller_fd_, [this](std::string_view bytes) { caller_receives(bytes); });
  if (c.line != CallerLine::kSocketOnStdio) child_->collect(errors_.read_end.get());
  if (c.line == CallerLine::kSerialDevice) {
    child_->read_until([&] { return !child_->collected(caller_fd_).empty(); }, kRunTimeoutMs);
    terminal_.close_terminal();
  }
}

const std::string& BoardLaunch::wire() const {
  return child_->collected(caller_fd_);
}

void BoardLaunch::caller_receives(std::string_view bytes) {
  if (on_socket_) {
    const std::string data = telnet_data_and_commands(wire()).first;
    screen_->feed(std::string_view(data).substr(telnet_data_fed_));
    telnet_data_fed_ = data.size();
  } else {
    screen_->feed(bytes);
  }
  const std::string answers = screen_->take_answers();
  if (!answers.empty()) caller_types(answers);
}

bool BoardLaunch::caller_sees(const std::string& text) {
  return child_->read_until([&] { return caller().text().find(text) != std::string::npos; },
                            kRunTimeoutMs);
}

void BoardLaunch::caller_types(std::string_view keys) {
  if (on_socket_)
    ::send(caller_fd_, keys.data(), keys.size(), MSG_NOSIGNAL);
  else
    terminal_.type(keys);
}

void BoardLaunch::hang_up() {
  if (on_socket_) ::shutdown(caller_fd_, SHUT_RDWR);
  close_in_place(caller_fd_);
}

BoardRun BoardLaunch::finish() {
  BoardRun run;
  run.skipped = skipped_;
  if (skipped_ || !child_->started()) return run;
  if (command_.while_running)
    run.seen_while_running =
        child_->read_until([&] { return command_.while_running(caller()); }, kRunTimeoutMs);
  run.status = child_->wait(kRunTimeoutMs);
  run.wire = wire();
  if (command_.line != CallerLine::kSocketOnStdio)
    run.errors = child_->collected(errors_.read_end.get());
  run.caller = std::make_unique<VtermScreen>(command_.rows, 80, command_.caller_encoding);
  run.caller->feed(on_socket_ ? telnet_data_and_commands(run.wire).first : run.wire);
  return run;
}

BoardRun run_as_board(const BoardCommand& command) {
  BoardLaunch launch(command);
  return launch.finish();
}

std::vector<int> processes_of_session(int leader) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (command) state ppid pgrp session ...: the command may hold blanks.
    const std::size_t end_of_command = line.rfind(')');
    if (end_of_command == std::string::npos) continue;
    std::istringstream fields(line.substr(end_of_command + 1));
    std::string state;
    int parent = 0, group = 0, session = 0;
    if (fields >> state >> parent >> group >> session && session == leader)
      found.push_back(std::stoi(name));
  }
  return found;
}

}  // namespace morvane::testing_support
