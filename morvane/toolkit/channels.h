// The toolkit's channels below line output: the file open on channel #2, and
// the raw writers of the caller's line (#3) and the console (#4).
//
// Reads: channel2, WINBOTTOM. Sets: port_column, console_column (each channel's column,
// for tabs), port_queue and port_queue_label (bytes for the line held to go
// out together, and the step they belong to).
#pragma once

#include "morvane/platform/bytes.h"
#include "morvane/platform/files/files.h"
#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// The file open on channel #2; failure 54 (file not open) when none is.
platform::File& channel2_file(Session& s);

// Writes to the caller's line (#3) and to the console (#4), keeping each
// channel's column for tabs. No carrier test, no trap: callers do both. The
// console's scrolling window ends at WINBOTTOM, so running text never
// touches the rows below it.
// A port_write sends the queued bytes (below) first, so the caller gets
// every byte in the order it was written or queued.
void port_write(Session& s, BytesView bytes);
void console_write(Session& s, BytesView bytes);

// Holds bytes for the caller's line to go out with the next bytes of the
// same step in one write: the echo of a run of typed characters costs one
// write, not one a key. The column moves at once, as if they were written.
// Queued bytes of another step are sent first. No carrier test: it comes
// before the send.
void queue_port_write(Session& s, int step_label, BytesView bytes);
// Sends the queued bytes, if any, in one write under the trap with the step
// they belong to (a repeat sends the same bytes). No carrier test.
void send_port_queue(Session& s);

}  // namespace morvane::toolkit
