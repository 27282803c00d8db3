// The toolkit's channels below line output: the file open on channel #2, and
// the raw writers of the caller's line (#3) and the console (#4).
//
// Reads: channel2, WINBOTTOM. Sets: port_column, console_column (each channel's column,
// for tabs).
#pragma once

#include "morvane/platform/bytes.h"
#include "morvane/platform/files.h"
#include "morvane/toolkit/session.h"

namespace toolkit {

// The file open on channel #2; failure 54 (file not open) when none is.
platform::File& channel2_file(Session& s);

// Writes to the caller's line (#3) and to the console (#4), keeping each
// channel's column for tabs. No carrier test, no trap: callers do both. The
// console's scrolling window ends at WINBOTTOM, so running text never
// touches the rows below it.
void port_write(Session& s, platform::BytesView bytes);
void console_write(Session& s, platform::BytesView bytes);

}  // namespace toolkit
