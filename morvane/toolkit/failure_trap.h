// The failure trap: the one place that decides what a failure means.
//
// Every file, device and port operation of the toolkit runs inside run_step with
// the step label of its routine. When the operation throws a platform
// Failure, ERROR_TRAP decides by the failure number and the label: repeat it
// after a pause (port time-outs, port I/O errors at the port steps, lock
// conflicts under ERRMODE kRetryLocks), skip it (a missing file under
// ERRMODE kSkipMissing), or report the failure with its MVnn causes and end
// the run through DOOR_CLOSE or DOOR_EXIT. A failure raised while a report,
// or the closing after it, runs does not enter the trap again: the run ends
// at once in DOOR_EXIT. A report also tells the failure on standard error
// in one line, with what failed in plain terms (the failure's detail: the
// file or device and the system's error text).
#pragma once

#include <string>

#include "morvane/platform/failure.h"
#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

enum class TrapOutcome { Repeat, Skip };

// Decides on failure `number` at step `step_label`: returns Repeat (after a
// pause) or Skip; a report never returns. `detail` is what failed, for the
// line on standard error. Reads: ERRMODE (kRetryLocks: lock conflicts are
// repeated; kSkipMissing: a missing file is skipped), RETRIES, USEPUT,
// whether a report runs already. Sets: ERR and ERL (the failure, 0 again
// when cured), RETRIES (counted up to 75), ERRMODE (kSkipped after a skip),
// OUTTEXT_S.
TrapOutcome ERROR_TRAP(Session& s, int number, int step_label, const std::string& detail = {});
// Shows OUTTEXT_S as one report line (through OUT_PUT when USEPUT is 1,
// else with a plain screen print). Reads: OUTTEXT_S, USEPUT. Sets: OUTTEXT_S
// (emptied), and what OUT_PUT sets.
void REPORT_LINE(Session& s);

// Runs `operation` (any code that may throw platform::Failure: a file or
// line operation of the door's own) under the trap, labelled `step_label`.
// True when it was done, false when the trap skipped it. Reads and sets
// what ERROR_TRAP reads and sets.
template <class Operation>
bool run_step(Session& s, int step_label, Operation&& operation) {
  for (;;) {
    try {
      operation();
      return true;
    } catch (const platform::Failure& failure) {
      if (ERROR_TRAP(s, failure.number(), step_label, failure.detail()) == TrapOutcome::Skip)
        return false;
    }
  }
}

}  // namespace morvane::toolkit
