// The failure trap and its report.
//
// Dispatch by failure number: 24 (port time-out) and 57 at a port step are
// repeated after a pause until RETRIES reaches 75; 63/70 (lock conflict) are
// repeated under ERRMODE 70 until RETRIES reaches 75, so the conflict is
// reported at its 76th occurrence; 53 under ERRMODE 53 is skipped. Everything
// else is reported: the cause line, the door, the failure number and label,
// the fixed lines and one cause group by label; then the run ends at once in
// DOOR_EXIT (port and device failures, start-up, OUT_PUT) or through the
// closing sequence.
//
// Once a report has started the run always ends. A failure raised while the
// report or the closing after it runs does not enter the trap again: it goes
// straight to DOOR_EXIT, which logs the failure being reported. So a closing
// sequence that meets the same failure again cannot repeat without end. A
// failure in DOOR_EXIT's own steps, or in the closing's PCBOARD.SYS
// write-back, is reported and ends in DOOR_EXIT at once, without a second
// farewell or write-back.
#include "morvane/toolkit/failure_trap.h"

#include "morvane/platform/console/console.h"
#include "morvane/platform/console/console_interpreter.h"
#include "morvane/platform/process/process.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/sysop_keys.h"

namespace morvane::toolkit {

namespace {

namespace failure = platform::failure;

constexpr int kRetryLimit = 75;

bool is_port_step(int step_label) {
  switch (step_label) {
    case label::kOutPut:
    case label::kOutNoCr:
    case label::kInPut:
    case label::kCharInPort:
    case label::kCharIn:
    case label::kWarnShow:
    case label::kBackSpace:
    case label::kDoorPortStep: return true;
    default: return false;
  }
}

bool in_startup(int step_label) {
  return step_label >= label::kStartup && step_label <= label::kStartupLast;
}

void pause_tenths(Session& s, int tenths) {
  s.PAUSE = tenths;
  PAUSE_TENTHS(s);
}

void show(Session& s, const Bytes& text) {
  s.OUTTEXT_S = text;
  REPORT_LINE(s);
}

// The report's line on standard error: the numbers the screen shows, and
// what failed.
void tell(Session& s, int number, int step_label, const std::string& detail) {
  s.pc.process.tell_standard_error("failure " + std::to_string(number) + " in line " +
                                   std::to_string(step_label) +
                                   (detail.empty() ? "" : ": " + detail));
}

[[noreturn]] void report(Session& s, int number, int step_label, const std::string& detail) {
  s.state().report_running = true;
  tell(s, number, step_label, detail);
  // Strictly inside the start-up range, unlike in_startup(): at its first and
  // last labels USEPUT is left as it stands. A port time-out, or a line error
  // that outlived its retries, says the caller's line takes nothing: a report
  // sent there would only stall again and never reach the sysop.
  if ((step_label > label::kStartup && step_label < label::kStartupLast) ||
      step_label == label::kOutPut || number == failure::kPortTimeout ||
      (number == failure::kDeviceIo && is_port_step(step_label)))
    s.USEPUT = 0;  // the report goes to the local screen only
  REPORT_LINE(s);  // the cause line, or whatever OUTTEXT_S held
  show(s, "Please notify SysOp: Pgm failure in " + s.PROGNAME_S);
  show(s, "Error " + decimal_text(number) + " in line " + decimal_text(step_label));
  show(s, "");
  show(s, "TYPE MORVANE.ERR to see all logged errors.");
  show(s, "Possible cause(s) ....");
  if (in_startup(step_label)) show(s, "MV12: Initialization Error in INITIALIZE SUB");
  switch (step_label) {
    case label::kConfigFile: show(s, "MV13: Error in (.CFG) file."); break;
    case label::kDropFile: show(s, "MV16: Error in PCBOARD.SYS file."); break;
    case label::kBoardData: show(s, "MV14: Error in PCBOARD.DAT file."); break;
    case label::kPortAndLock: show(s, "MV15: Error in COM port opening sequences."); break;
    case label::kUsersFile: show(s, "MV17: Error in USERS file."); break;
    case label::kEndmonFile: show(s, "MV18: Error in ENDMON file."); break;
    case label::kNodeLockFile: show(s, "MV19: Error in (" + s.PROGB_S + "NET) file."); break;
    case label::kOutPut:
      show(s, "MV20: I/O error in OUT.PUT sub");
      show(s, "MV20: Make sure (.CFG) has the correct paths to your");
      show(s, "MV20: BBS system files IE PCBOARD.SYS!");
      break;
    default:
      if (step_label >= label::kHighScoreFirst && step_label <= label::kHighScoreLast)
        show(s, "MV21: Error in HIGH SCORE subroutine");
      else
        show(s, "MV22: Unknown ...");
  }
  // Every failure number from 1 up to the port time-out, the device failures,
  // and failures in start-up or OUT_PUT end the run without the closing.
  bool ends_at_once = (number >= 1 && number <= failure::kPortTimeout) ||
                      number == failure::kDeviceIo || number == failure::kDeviceUnavailable ||
                      number == failure::kBufferOverflow || in_startup(step_label) ||
                      step_label == label::kOutPut;
  // A failure in DOOR_EXIT's own steps, or in the PCBOARD.SYS write-back at
  // the end of the closing: the farewell is said already, and a second
  // closing would only say it again and meet the same file.
  const bool in_write_back =
      s.state().door_close_entries > 0 &&
      (step_label == label::kCloseWriteBack || step_label == label::kDoorExitAndSysFields);
  if (ends_at_once || s.state().door_exit_entries > 0 || in_write_back) DOOR_EXIT(s);
  DOOR_CLOSE(s);
}

}  // namespace

TrapOutcome ERROR_TRAP(Session& s, int number, int step_label, const std::string& detail) {
  again_if_ended(s);  // after the end, a failure is no longer the run's
  if (s.state().report_running)
    DOOR_EXIT(s);  // no second report: end with the failure being reported
  s.ERR = number;
  s.ERL = step_label;
  s.state().failure_logged = false;
  auto cured = [&s](TrapOutcome outcome) {
    s.ERR = 0;  // a repeated or skipped operation leaves no failure current
    s.ERL = 0;
    return outcome;
  };
  switch (number) {
    case failure::kPortTimeout:
      ++s.RETRIES;
      pause_tenths(s, 1);
      if (s.RETRIES < kRetryLimit) return cured(TrapOutcome::Repeat);
      s.OUTTEXT_S = "MV01: Device Timed out - Comm Port CD, DSR, or CTS";
      break;
    case failure::kFileNotFound:
      if (s.ERRMODE == error_mode::kSkipMissing) {
        s.OUTTEXT_S.clear();
        s.ERRMODE = error_mode::kSkipped;
        return cured(TrapOutcome::Skip);
      }
      s.OUTTEXT_S = "MV02: File not found";
      break;
    case failure::kBadFileMode: s.OUTTEXT_S = "MV03: Bad file mode or file not open"; break;
    case failure::kDeviceIo:
      if (!is_port_step(step_label)) break;  // reported with OUTTEXT_S as it stands
      ++s.RETRIES;
      if (s.RETRIES < kRetryLimit) {
        pause_tenths(s, 3);
        return cured(TrapOutcome::Repeat);
      }
      s.OUTTEXT_S = "MV04: Comm Port I/O Error";
      break;
    case failure::kDiskFull: s.OUTTEXT_S = "MV05: Disk is full !"; break;
    case failure::kInputPastEnd: s.OUTTEXT_S = "MV06: Input past end of file"; break;
    case failure::kBadFileName: s.OUTTEXT_S = "MV07: Bad file name specified"; break;
    case failure::kDeviceUnavailable: s.OUTTEXT_S = "MV08: Device unavailable"; break;
    case failure::kBufferOverflow: s.OUTTEXT_S = "MV09: Communications buffer overflow"; break;
    case failure::kPathFileAccess: s.OUTTEXT_S = "MV10: Path/File access error"; break;
    case failure::kPathNotFound: s.OUTTEXT_S = "MV11: Path not found"; break;
    case failure::kBadRecordNumber:
    case failure::kPermissionDenied:
      if (s.ERRMODE != error_mode::kRetryLocks) break;
      if (s.RETRIES < kRetryLimit) {  // LOCK.RETRY
        ++s.RETRIES;
        pause_tenths(s, 1);
        return cured(TrapOutcome::Repeat);
      }
      s.OUTTEXT_S = "MV23: File Lock Error ";
      break;
    default: break;
  }
  report(s, number, step_label, detail);
}

void REPORT_LINE(Session& s) {
  if (s.USEPUT == 1) {
    OUT_PUT(s);
    return;
  }
  platform::plain_print(s.pc.screen, s.OUTTEXT_S);
  s.OUTTEXT_S.clear();
}

}  // namespace morvane::toolkit
