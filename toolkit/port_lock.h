// Opening the caller's line and the node lock (INITIALIZE step 13, label 60046).
#pragma once

#include "toolkit/session.h"

namespace toolkit {

// Builds PORTOPEN_S from COMPORT_S, PORTSPEED_S, GRMODE_S and ERRCORR_S.
void build_port_open_text(Session& s);
void open_port(Session& s);
void take_node_lock(Session& s);
// The node-lock file's name: PROGB_S followed by "NET".
Bytes node_lock_name(const Session& s);

}  // namespace toolkit
