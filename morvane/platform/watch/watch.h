// Watching a node: its local screen and keyboard from other terminals.
//
// A door that runs without a terminal of its own (started by the board with
// a socket or a pseudo-terminal) still has its 80x25 local screen and its
// sysop's keys: watchers (morvane-watch) attach to the node's watch socket,
// see the screen and type the sysop's keys. The toolkit tells this service
// the node once start-up has read it from PCBOARD.SYS (the socket is named
// after it), and keeps it told who is on, for the list of running nodes.
#pragma once

#include "morvane/platform/bytes.h"

namespace morvane::platform {

struct NodeSummary {
  Bytes caller;     // the caller's full name
  Bytes door;       // the door's name and version
  Bytes time_left;  // HH:MM
  bool operator==(const NodeSummary&) const = default;
};

class Watch {
 public:
  virtual ~Watch() = default;
  // The node is known: watchers may attach from now on.
  virtual void open(int node) = 0;
  // What the list of running nodes shows for this one.
  virtual void describe(const NodeSummary& summary) = 0;
};

}  // namespace morvane::platform
