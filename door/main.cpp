// kravmsgs: builds the PC on Linux and runs the busy door on it.
//
// The local screen is the virtual PC screen, mirrored on the terminal of
// standard output when there is one; the local keyboard is the terminal of
// standard input. With the caller on standard input and output
// (MORVANE_STDIO=1) the local side runs headless. The caller's line is the
// one the settings name (serial device, socket, standard input and output).
// Whatever ends the run, the terminal is put back before the process ends.
// A run refused by a start-up check (exit code 16) or ended by a failure
// report then writes the local screen's text to standard output, so that the
// message stays in front of the sysop once the terminal's own screen is back
// (and reaches a log when standard output is not a terminal); never when
// standard output is the caller's line, who gets nothing from a refused
// start-up. Anything that escapes the toolkit's failure handler still puts
// the terminal back, is told on standard error and ends with exit code 1.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "door/kravmsgs.h"
#include "platform/cp437.h"
#include "platform/event_wait_linux.h"
#include "platform/files.h"
#include "platform/keyboard_linux.h"
#include "platform/lines_linux.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/shell_linux.h"
#include "platform/signals_linux.h"
#include "platform/terminal_mirror.h"

namespace {

constexpr int kStartupRefused = 16;
constexpr int kEscapedFailure = 1;

platform::Adapter adapter_setting(platform::Process& process) {
  auto value = process.setting("MORVANE_MONOCHROME");
  return value && *value == "1" ? platform::Adapter::Monochrome : platform::Adapter::Colour;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<platform::Process> process = platform::make_linux_process(argc, argv);
  const bool line_is_stdio = process->setting("MORVANE_STDIO").value_or("") == "1";
  platform::install_signal_handlers(line_is_stdio);

  platform::SystemClock clock;
  platform::VirtualScreen screen(adapter_setting(*process));
  platform::Console console(screen);
  std::optional<platform::TerminalMirror> mirror;
  if (!line_is_stdio) mirror.emplace(screen, 1);
  platform::TerminalKeyboard keyboard(clock, line_is_stdio ? -1 : 0);
  std::unique_ptr<platform::Line> line = platform::make_linux_line(*process, clock);
  std::unique_ptr<platform::FileSystem> files = platform::make_linux_file_system();
  platform::LinuxEventWait wait(keyboard, *line, clock, mirror ? &*mirror : nullptr);
  platform::LinuxShell shell(keyboard, mirror ? &*mirror : nullptr, screen);
  platform::Machine pc{screen, console, keyboard, *line, clock, *process, *files, wait, shell};

  int code = 0;
  bool reported = false;  // the run ended through a failure report
  std::string escaped;    // what got past the failure handler, if anything
  {
    toolkit::Session session(pc);
    try {
      door::KRAVMSGS_MAIN(session);
    } catch (const platform::ProgramEnd& end) {
      code = end.code;
    } catch (const std::exception& fault) {
      code = kEscapedFailure;
      escaped = fault.what();
    }
    reported = session.ERR != 0;
  }
  if (mirror) {
    mirror->refresh();  // the last lines of the run
    mirror->restore();
  }
  keyboard.restore();
  // Standard output that nobody reads takes the text silently: the exit code still tells.
  if ((code == kStartupRefused || reported) && !line_is_stdio) {
    const std::string shown = screen.text();
    if (!shown.empty()) process->write_standard_output(platform::cp437_to_utf8(shown) + "\n");
  }
  if (!escaped.empty()) std::fprintf(stderr, "kravmsgs: %s\n", escaped.c_str());
  return code;
}
