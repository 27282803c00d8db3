// `morvane-watch` alone: the nodes running now, as their doors tell it.
//
// Every node<N>.sock in the watch folder is asked for its summary (caller,
// door, time left); a node that does not answer within a moment, refuses
// this user or is gone is shown so. Nodes are listed by number.
#pragma once

#include <string>

namespace morvane::watch {

// The table for the folder; "No node is running." when it holds no socket.
std::string node_list(const std::string& folder);

}  // namespace morvane::watch
