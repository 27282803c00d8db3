// The node lock; see the header for its rules.
//
// The file layer's claim does the work that needs the system: it creates the
// file complete in one step, tells a live holder from one that has ended,
// and takes an ended run's file over, one node alone. What line 3 means, and
// what the caller is told, is decided here.
#include "morvane/toolkit/node_lock.h"

#include <string>
#include <vector>

#include "morvane/platform/failure.h"
#include "morvane/platform/files/files.h"
#include "morvane/platform/process/process.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/exit.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/field_image.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/sysop_keys.h"

namespace morvane::toolkit {

namespace {

using Outcome = platform::FileClaim::Outcome;

void put_line(Session& s, const Bytes& text) {
  s.OUTTEXT_S = text;
  OUT_PUT(s);
}

// Lock conflicts on the node-lock file are retried.
void expect_lock_conflicts(Session& s) {
  s.ERRMODE = error_mode::kRetryLocks;
  s.RETRIES = 0;
}

// The lines of the node-lock file, without their CR LF or LF.
std::vector<Bytes> lines_of(const Bytes& contents) {
  std::vector<Bytes> lines;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    if (end == Bytes::npos) end = contents.size();
    Bytes line = contents.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Line 3 of a file a live run holds: the node holding the lock. A file short
// of its three lines is one another node is still making in place: a lock
// conflict, retried until the file is whole or free.
Bytes holder_of(const Bytes& name, const Bytes& contents) {
  const std::vector<Bytes> lines = lines_of(contents);
  if (lines.size() < 3)
    throw platform::Failure(platform::failure::kPermissionDenied, name + ": still being written");
  return lines[2];
}

[[noreturn]] void refuse(Session& s, const Bytes& holder) {
  s.pc.process.tell_standard_error(node_lock_name(s) + ": node " +
                                   quoted_as_shown(trim_blanks(holder)) + " is using the door");
  put_line(s, "");
  put_line(s, "The other node is using this DOOR . . .");
  put_line(s, "Please try again later . . .");
  put_line(s, "");
  s.PAUSE = 4;
  PAUSE_TENTHS(s);
  // The file is the other node's: DOOR_EXIT must leave it.
  s.NODESTATE = node_state::kOneNodeAtATime;
  DOOR_CLOSE(s);
}

void tell_taken_over(Session& s, const Bytes& left) {
  const std::vector<Bytes> lines = lines_of(left);
  const std::string whose =
      lines.size() >= 3 ? "node " + quoted_as_shown(trim_blanks(lines[2])) + "'s" : "a";
  s.pc.process.tell_standard_error(node_lock_name(s) + ": left by " + whose +
                                   " run, which has ended; this run takes the door");
}

void tell_taken_from_live_run(Session& s) {
  s.pc.process.tell_standard_error(node_lock_name(s) + ": held by this node's run before this " +
                                   "one, which still runs; this run takes the door");
}

}  // namespace

Bytes node_lock_name(const Session& s) {
  return s.PROGB_S + "NET";
}

void take_node_lock(Session& s) {
  if (s.NODESTATE != node_state::kOneNodeAtATime || s.NETWORK != 1) return;
  const Bytes name = node_lock_name(s);

  Bytes date = date_text(s);
  CLOCK_TEXT(s);
  const Bytes contents = date + "\r\n" + s.TIMENOW_S + "\r\n" + s.NODE_S + "\r\n";
  // A file that goes between the create and the look is claimed again; a
  // door that other nodes keep taking and leaving that fast is, after a
  // while, read as the trap reads a missing file.
  constexpr int kClaimTries = 75;
  for (int tries = 1;; ++tries) {
    expect_lock_conflicts(s);
    platform::FileClaim claim;
    Bytes holder;
    bool from_live_run = false;
    run_step(s, label::kPortAndLock, [&] {
      claim = s.pc.files.claim(name, contents);
      if (claim.outcome == Outcome::kHeldElsewhere) holder = holder_of(name, claim.contents);
      // This node's earlier run, still on its way out or not: this run goes on.
      from_live_run = claim.outcome == Outcome::kHeldElsewhere && holder == s.NODE_S;
      if (from_live_run) claim = s.pc.files.supplant(name, contents, claim.contents);
      if (claim.outcome == Outcome::kGone && tries == kClaimTries)
        throw platform::Failure(platform::failure::kFileNotFound, name + ": made and gone again");
    });
    switch (claim.outcome) {
      case Outcome::kTakenOver:
        if (from_live_run)
          tell_taken_from_live_run(s);
        else
          tell_taken_over(s, claim.contents);
        [[fallthrough]];
      case Outcome::kCreated: s.NODESTATE = node_state::kLockHeld; return;
      case Outcome::kHeldElsewhere: refuse(s, holder);
      case Outcome::kGone: break;
    }
  }
}

void release_node_lock(Session& s, int step_label) {
  if (s.NODESTATE != node_state::kLockHeld) return;
  run_step(s, step_label, [&] { s.pc.files.release(node_lock_name(s)); });
  s.NODESTATE = node_state::kOneNodeAtATime;
}

}  // namespace morvane::toolkit
