// Opening the caller's line and the node lock (INITIALIZE step 13, label 60046).
//
// The line is opened with the port open text PORTOPEN_S unless the caller is
// local; from then on failure reports also reach the caller (USEPUT 1).
// Before that, a line setting the drop file leaves unused (a socket or
// standard input and output for a local caller) and a remote caller's COM
// port on its default device, no setting naming one, are each told on
// standard error; the run goes on.
//
// The node lock keeps a door that must not run on two nodes at once from
// starting on a second node of a network board. The node-lock file, PROGB_S
// followed by "NET" in the current directory, holds three lines ended by
// CR LF: the date (MM-DD-YYYY) and time (HH:MM) the lock was taken and
// NODE_S of the node holding it. The file is created complete in one atomic
// step, so of several nodes starting in the same moment exactly one creates
// it; every node then reads it back under a whole-file lock, and only the one
// whose number is in line 3 goes on (a file short of its three lines is taken
// for a lock conflict: another node is still writing it). A file left behind
// by this same node is taken over.
//
// Reads: LOCALMODE, COMPORT_S, PCBSYS_S, PORTSPEED_S, GRMODE_S, ERRCORR_S, NODESTATE,
// NETWORK, PROGB_S, NODE_S. Sets: PORTOPEN_S, USEPUT, NODESTATE (2 = this
// run holds the lock and DOOR_EXIT deletes the file), TIMENOW_S, ERRMODE 70
// and RETRIES 0 before each access to the node-lock file.
#pragma once

#include "morvane/toolkit/session.h"

namespace toolkit {

// Builds PORTOPEN_S from COMPORT_S, PORTSPEED_S, GRMODE_S and ERRCORR_S:
// "COM1:" + the 5-byte speed as stored + ",N,8,1" (",E,7,1" for graphics
// "7") + ",DS,CD" (",DS,CD,CS" on an error-correcting connection).
void build_port_open_text(Session& s);
// Opens the caller's line unless LOCALMODE is 1.
void open_port(Session& s);
// Takes the node lock when NODESTATE is 0 and NETWORK is 1; when another
// node holds it, tells the caller and closes the door (does not return).
void take_node_lock(Session& s);
// The node-lock file's name: PROGB_S followed by "NET".
Bytes node_lock_name(const Session& s);

}  // namespace toolkit
