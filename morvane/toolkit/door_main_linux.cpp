// A door program's main() on Linux; see the header.
#include "morvane/toolkit/door_main_linux.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/platform/cp437.h"
#include "morvane/platform/event_wait_linux.h"
#include "morvane/platform/files/files.h"
#include "morvane/platform/keyboard/keyboard_linux.h"
#include "morvane/platform/keyboard/sysop_keyboard.h"
#include "morvane/platform/lines/line_settings.h"
#include "morvane/platform/lines/lines_linux.h"
#include "morvane/platform/machine.h"
#include "morvane/platform/process/process.h"
#include "morvane/platform/process/shell_linux.h"
#include "morvane/platform/process/signals_linux.h"
#include "morvane/platform/speaker_linux.h"
#include "morvane/platform/watch/watch_server_linux.h"
#include "morvane/toolkit/door_usage.h"

namespace {

constexpr int kStartupRefused = 16;
constexpr int kEscapedFailure = 1;

morvane::platform::Adapter adapter_setting(morvane::platform::Process& process) {
  auto value = process.setting("MORVANE_MONOCHROME");
  return value && *value == "1" ? morvane::platform::Adapter::Monochrome
                                : morvane::platform::Adapter::Colour;
}

// MORVANE_WATCH_GROUP's group, or nothing (told on standard error when unknown).
std::optional<gid_t> watch_group_setting(morvane::platform::Process& process) {
  const std::string name = process.setting("MORVANE_WATCH_GROUP").value_or("");
  if (name.empty()) return std::nullopt;
  std::string problem;
  std::optional<gid_t> group = morvane::platform::watch_group(name, problem);
  if (!group) process.tell_standard_error(problem);
  return group;
}

// The program's name: the last part of the path it was started by.
std::string program_name(int argc, char** argv) {
  const std::string_view path = argc > 0 && argv[0] != nullptr ? argv[0] : "door";
  return std::string(path.substr(path.find_last_of('/') + 1));
}

}  // namespace

namespace morvane {

int run_door_program(int argc, char** argv, const Identity& who,
                     const std::function<void(Door&)>& door) {
  using namespace toolkit;
  const std::string program = program_name(argc, argv);
  const DoorUsage usage{program, who.name, who.version, who.about};
  if (std::optional<int> answered = answer_help_or_version(argc, argv, usage)) return *answered;
  std::unique_ptr<platform::Process> process =
      platform::make_linux_process(argc, argv, program.c_str());
  const bool line_is_stdio = platform::read_line_settings(*process).stdio;
  // Headless: the run takes no terminal, even when standard input and output are terminals.
  const bool headless = line_is_stdio || process->setting("MORVANE_HEADLESS").value_or("") == "1";
  platform::install_signal_handlers(line_is_stdio);

  platform::SystemClock clock;
  platform::VirtualScreen screen(adapter_setting(*process));
  platform::Console console(screen);
  std::optional<platform::TerminalMirror> mirror;
  if (!headless) mirror.emplace(screen, 1);
  process->keep_standard_error_back(mirror.has_value());
  platform::TerminalKeyboard local_keyboard(clock, headless ? -1 : 0);
  platform::WatchServer watch(screen, clock, process->setting("MORVANE_WATCH_DIR").value_or(""),
                              watch_group_setting(*process), *process);
  platform::SysopKeyboard keyboard(local_keyboard, watch.keys());
  std::unique_ptr<platform::Line> line = platform::make_linux_line(*process, clock);
  std::unique_ptr<platform::FileSystem> files = platform::make_linux_file_system();
  platform::LinuxEventWait wait(local_keyboard, *line, clock, mirror ? &*mirror : nullptr, &watch);
  platform::LinuxShell shell(local_keyboard, mirror ? &*mirror : nullptr, screen, &keyboard,
                             &watch);
  platform::LinuxSpeaker speaker;
  platform::Machine pc{screen, console, keyboard, *line,   clock, *process,
                       *files, wait,    shell,    speaker, watch};

  int code = 0;
  bool reported = false;  // the run ended through a failure report
  std::string escaped;    // what got past the failure handler, if anything
  {
    Session session(pc);
    try {
      run_door(session, who, door);
    } catch (const RunEnd& end) {
      code = end.code;
    } catch (const std::exception& fault) {
      code = kEscapedFailure;
      escaped = fault.what();
    } catch (...) {
      // Whatever is thrown, the terminal is put back below.
      code = kEscapedFailure;
      escaped = "the run was ended by an exception of no known kind";
    }
    reported = session.ERR != 0;
  }
  bool drawn = false;  // the local screen was on the terminal to the end
  if (mirror) {
    mirror->refresh();  // the last lines of the run
    // A terminal that does not take them (it stopped reading) gets no more:
    // the run ends all the same.
    drawn = mirror->active() && mirror->restore();
  }
  watch.finish();  // the last lines to the watchers; the node's socket removed
  local_keyboard.restore();
  // Standard output that nobody reads takes the text silently: the exit code
  // still tells. Standard output that reaches the caller (the line on
  // standard output, or the socket under inetd) never gets it.
  if ((code == kStartupRefused || reported || drawn) && !platform::is_callers_line(*process, 1)) {
    const std::string shown = screen.text();
    if (!shown.empty()) process->write_standard_output(platform::cp437_to_utf8(shown) + "\n");
  }
  process->keep_standard_error_back(false);
  if (!escaped.empty()) process->tell_standard_error(escaped);
  return code;
}

}  // namespace morvane
