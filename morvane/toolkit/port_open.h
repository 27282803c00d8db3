// Opening the caller's line (INITIALIZE step 13, label::kPortAndLock).
//
// The line is opened with the port open text PORTOPEN_S unless the caller is
// local; from then on failure reports also reach the caller (USEPUT 1).
// Before that, a line setting the drop file leaves unused (a socket or
// standard input and output for a local caller) and a remote caller's COM
// port on its default device, no setting naming one, are each told on
// standard error; the run goes on.
//
// Reads: LOCALMODE, COMPORT_S, PCBSYS_S, PORTSPEED_S, GRMODE_S, ERRCORR_S.
// Sets: PORTOPEN_S, USEPUT.
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Builds PORTOPEN_S from COMPORT_S, PORTSPEED_S, GRMODE_S and ERRCORR_S:
// "COM1:" + the 5-byte speed as stored + ",N,8,1" (",E,7,1" for graphics
// "7") + ",DS,CD" (",DS,CD,CS" on an error-correcting connection).
void build_port_open_text(Session& s);
// Opens the caller's line unless LOCALMODE is 1.
void open_port(Session& s);

}  // namespace morvane::toolkit
