// The toolkit's one wait step, and the one look at the sysop's keyboard that
// the output and pause loops share.
//
// Every waiting loop of the toolkit (the pause, the farewell's dots, the
// input engine, the chat, a write held up by a caller who does not read)
// runs its turn as its routine says and, when a turn found nothing to do,
// calls wait_step. The step lets the status row's clock catch up once the
// status rows are drawn (TIME_UPDATE, which does its work once a clock
// minute), tells the watchers' side who is on, in which door, with how much
// time left (for the list of running nodes), sounds the next note of a tune
// playing on the local speaker, and sleeps in the machine's event wait until
// a local key, the next clock second, a pending lone Esc, a hang-up of the
// line, the end of the sounding note or what the loop asks for: a byte from
// the caller, the line taking bytes again, a deadline, the next clock minute
// in place of the next second (morvane::platform::WaitRequest::clock_minutes, for a
// loop whose only clock-driven work is TIME_CHECK's). A door's own waiting
// loop does the same: its turn, and wait_step when the turn found nothing to
// do; it never sleeps or spins by itself.
#pragma once

#include <cstdint>

#include "morvane/platform/event_wait.h"
#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// One wait, until what `request` asks for or the next clock second (or
// minute). Reads: FULLNAME_S, PROGNAME_S, PROGVER_S, REMAIN_S (for the
// watchers), whether the status rows are drawn yet, and what TIME_UPDATE
// reads. Sets: what TIME_UPDATE sets (once the status rows are drawn), and
// the tune's state.
void wait_step(Session& s, const platform::WaitRequest& request = {});

// The wait of a loop that reads the caller (the input engine, the chat):
// wait_step wanting the caller's bytes, then, unless the caller is local, a
// look at the carrier (CARRIER_CHECK, which ends the run when it is gone).
// A caller who hangs up at a prompt sends nothing more to be read, so
// without this look the node would stay held until the inactivity limit.
// With `clock_minutes` the wait sleeps to the next clock minute rather than
// the next second: for a loop that takes a key and a caller's byte on every
// turn and whose only clock-driven work is TIME_CHECK's, called on every
// turn, which acts at a minute change (IN_PUT's and SYSOP_CHAT's loops); a
// minute change TIME_CHECK has not yet acted on (MINUTETICK 1) ends the wait
// at once, for that turn's TIME_CHECK. A loop that counts its turns as
// seconds leaves it false. A deadline (on the clock's monotonic count) ends
// the wait by then at the latest.
// Reads: LOCALMODE, MINUTETICK and what wait_step reads. Sets: what
// wait_step sets.
void wait_for_caller(Session& s, bool clock_minutes = false,
                     std::int64_t deadline_ms = platform::kNoDeadline);

// The sysop's keyboard, looked at once: KEY_S = one blank and KEY_POLL. No
// key: KEY_S empty. An extended key: SYSOP_KEYS, then KEY_S as it left it
// appended to the type-ahead KEYBUF_S. An ordinary key stays in KEY_S.
// Returns KEY_POLL's result (0, 1, -1). Sets: KEY_S, KEYBUF_S, and what
// SYSOP_KEYS sets.
int poll_sysop_keyboard(Session& s);

// Gives the caller's line the toolkit's stall wait: while a write waits for
// a caller who does not read, the local screen stays live and the sysop's
// extended keys are served (F9 and F8 act on a stuck caller); ordinary keys
// are left for whoever reads the keyboard next. INITIALIZE does this. Reads
// and sets, while a write is held up: what SYSOP_KEYS and wait_step read and
// set; KEY_S and the line being written are kept as they were.
void serve_sysop_while_line_stalls(Session& s);

}  // namespace morvane::toolkit
