// `morvane-watch N`: node N's local screen on this terminal, and its keys.
//
// The terminal is put into raw mode and onto its alternate screen, the
// node's screen is drawn there as the door sends it, through a filter that
// lets only what a painter draws reach the terminal (and, while the
// sysop's shell runs, what a shell's programs draw, but no string
// sequence: watch_screen_filter.h), and every byte typed
// goes to the door, which decodes it as its own keyboard's (the sysop's
// function keys, Alt-letters, Esc). Ctrl-] (byte 29) is morvane-watch's own
// key: it detaches and leaves the door running. The terminal's size goes
// to the door at the start and whenever it changes. The terminal's title
// says whether this watcher types or only looks (one watcher types at a
// time: the one attached longest).
//
// The terminal is put back (mode, main screen, cursor, colours) however
// morvane-watch ends: detached, the run over, the door gone, or a signal
// (SIGHUP and the end signals of signals_linux.h: put back, then ended by
// the signal; the signals a door ignores are ignored here too).
#pragma once

#include <sys/types.h>

#include <string>

namespace morvane::watch {

inline constexpr char kDetachKey = 0x1D;  // Ctrl-]

// Attaches to the node whose socket is `path`, whose doors run as `doors`
// (client_linux.h); returns the exit code, with what happened written to
// standard error (0 detached or the run ended, 1 the node could not be
// watched).
int attach(const std::string& path, int node, uid_t doors);

}  // namespace morvane::watch
