// morvane-watch's end of a node's watch socket: trusting it, connecting,
// and frames in and out.
//
// The watch folder says who runs the doors: its owner. A node's socket is
// trusted only when it is a socket owned by that account or root, and the
// process that answers on it is that account's or root's, by the kernel's
// record of the peer (SO_PEERCRED), never by anything it says. A folder
// that others may write to (group or others' write permission) could hold
// anyone's socket in a node's name; it is refused unless it is sticky, as
// /tmp is, where nobody else may remove or rename the owner's socket.
//
// connect_to_node() checks the socket, connects to <folder>/node<N>.sock
// and checks who answers; it says in plain words why it cannot (no such
// node, a socket nobody answers on, no permission, a socket that is not a
// node's). Nothing is sent to a socket before it is trusted. send_frame()
// writes a whole frame, waiting as long as the node takes; next_frame()
// waits up to a time for the next whole frame.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/watch/watch_protocol.h"

namespace morvane::watch {

// The account the watch folder says runs the doors (its owner), or none
// with `problem` set: no such folder, or one others may write to that is
// not sticky.
std::optional<uid_t> doors_account(const std::string& folder, std::string& problem);

// The connected socket of node `node` at `path`, whose doors run as
// `doors`, or none with `problem` set.
platform::UniqueDescriptor connect_to_node(const std::string& path, int node, uid_t doors,
                                           std::string& problem);

bool send_frame(int fd, platform::watch::Message type, std::string_view payload = {});

// Reads into `reader` until it has a whole frame or `timeout_ms` pass (-1:
// no limit). False at the time-out, at a hang-up, or on an error.
bool next_frame(int fd, platform::watch::FrameReader& reader, platform::watch::Frame& frame,
                int timeout_ms);

}  // namespace morvane::watch
