// morvane-watch's end of a node's watch socket: connecting, and frames in
// and out.
//
// connect_to_node() connects to <folder>/node<N>.sock and says in plain
// words why it cannot (no such node, a socket nobody answers on, no
// permission). send_frame() writes a whole frame, waiting as long as the
// node takes; next_frame() waits up to a time for the next whole frame.
#pragma once

#include <string>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/watch/watch_protocol.h"

namespace morvane::watch {

// The connected socket, or none with `problem` set.
platform::UniqueDescriptor connect_to_node(const std::string& path, int node, std::string& problem);

bool send_frame(int fd, platform::watch::Message type, std::string_view payload = {});

// Reads into `reader` until it has a whole frame or `timeout_ms` pass (-1:
// no limit). False at the time-out, at a hang-up, or on an error.
bool next_frame(int fd, platform::watch::FrameReader& reader, platform::watch::Frame& frame,
                int timeout_ms);

}  // namespace morvane::watch
