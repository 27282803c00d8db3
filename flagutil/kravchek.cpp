// KRAVCHEK's one run: opening reset, the keyword's action, closing reset, exit.
//
// Output bytes, in order, for every run:
//   ESC[0m, a blank, CR LF                  the opening: colours reset, new line
//   the status line or one error line       only DISPLAY and the failures
//   ESC[0m                                  the closing, with no line end
//
// The flag is changed as the very last step, after the closing reset has been
// written: by then nothing else can fail, so a failure never leaves the flag
// changed. FLAGON's change is one compare-and-exchange, so when several nodes
// set the flag at the same moment exactly one of them gets exit code 0.
#include "flagutil/kravchek.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "morvane/platform/failure.h"
#include "morvane/prim/system.h"
#include "morvane/prim/text.h"

namespace morvane::flagutil {

namespace {

using morvane::Bytes;

constexpr int kSuccess = 0;
constexpr int kFailed = 16;
// The utility's statements carry no line numbers, so a failure's "line" is 0.
constexpr int kFailingStatement = 0;

const Bytes kMissing = "Input Parameter(s) Missing - Aborting";
const Bytes kInvalid = "Invalid Parameters Passed - Aborting";

// What the run will do to the flag once all its output is written.
enum class FlagChange { None, SetIfClear, Clear };

// The command line without its leading blanks and with a to z in upper case
// (only those: other bytes of the code page stay as they are).
Bytes command_line(platform::Process& process) {
  Bytes line = process.command_tail();
  line.erase(0, line.find_first_not_of(' '));
  for (char& c : line) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return line;
}

void error_line(platform::Process& process, const Bytes& message) {
  prim::DOS_PRINT(process, kBoldWhite + message + kLineEnd);
}

// The keyword's action up to the flag change: writes the keyword's output and
// returns the exit code so far. Each keyword reads the flag, which reaches it,
// so the change at the end meets a flag already in reach.
int act_on_keyword(platform::Process& process, platform::SharedFlag& flag, FlagChange& change) {
  Bytes line = command_line(process);
  if (prim::WORD_COUNT(line) == 0) {
    error_line(process, kMissing);
    return kFailed;
  }
  int start = 0;
  int length = 0;
  prim::WORD_FIND(line, 1, start, length);  // the first word is there: start >= 1
  Bytes keyword =
      line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));

  if (keyword == "DISPLAY") {
    bool on = flag.read() != 0;
    prim::DOS_PRINT(process,
                    kBoldWhite + Bytes("The Tracking Flag Is Currently ") +
                        (on ? kBlinkingGreen + Bytes(" O N !") : kBlinkingRed + Bytes(" O F F !")) +
                        kLineEnd);
    return kSuccess;
  }
  if (keyword == "FLAGOFF") {
    flag.read();
    change = FlagChange::Clear;
    return kSuccess;
  }
  if (keyword == "FLAGON") {
    if (flag.read() != 0) return kFailed;
    change = FlagChange::SetIfClear;
    return kSuccess;
  }
  error_line(process, kInvalid);
  return kFailed;
}

// The failure handler's report; a failure while reporting is let go, since
// the exit code still tells the batch file.
void report_failure(platform::Process& process, int number) {
  try {
    error_line(process, "UnExpected Error Code: " + prim::decimal_text(number) + " in line " +
                            prim::decimal_text(kFailingStatement));
    prim::DOS_PRINT(process, kReset);
  } catch (const platform::Failure&) {
  } catch (const std::exception&) {
  }
}

}  // namespace

void KRAVCHEK_MAIN(platform::Process& process, platform::SharedFlag& flag,
                   platform::VirtualScreen& screen) {
  int exit_code = kSuccess;
  std::optional<int> failure_number;
  try {
    prim::DOS_PRINT(process, kReset + Bytes(" ") + kLineEnd);
    FlagChange change = FlagChange::None;
    exit_code = act_on_keyword(process, flag, change);
    prim::DOS_PRINT(process, kReset);
    if (change == FlagChange::SetIfClear && !flag.set_if_clear(kFlagOn)) exit_code = kFailed;
    if (change == FlagChange::Clear) flag.write(0);
  } catch (const platform::Failure& failure) {
    failure_number = failure.number();
  } catch (const std::bad_alloc&) {
    failure_number = platform::failure::kOutOfMemory;
  } catch (const std::exception&) {
    failure_number = platform::failure::kInternalError;
  }
  if (failure_number) {
    report_failure(process, *failure_number);
    exit_code = kFailed;
  }
  prim::EXIT_CODE(screen, exit_code);
}

}  // namespace morvane::flagutil
