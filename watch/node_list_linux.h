// `morvane-watch` alone: the nodes running now, as their doors tell it.
//
// Every node<N>.sock in the watch folder is asked for its summary (caller,
// door, time left); a node that does not answer within a moment, refuses
// this user, is gone or is not trusted (client_linux.h: a socket that is
// not `doors`' or root's is not asked) is shown so. Nodes are listed by
// number; what a node says is shown with no control byte.
#pragma once

#include <sys/types.h>

#include <string>

namespace morvane::watch {

// The table for the folder, whose doors run as `doors`; "No node is
// running." when it holds no socket.
std::string node_list(const std::string& folder, uid_t doors);

}  // namespace morvane::watch
