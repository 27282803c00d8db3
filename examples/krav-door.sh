#!/bin/sh
# The board's batch file for the KRAV door, run by a node when a caller opens
# the door. The KRAV door serves one node at a time:
#
#   kravchek FLAGON succeeds  -> this node holds the door: run it, then clear
#                                the flag with kravchek FLAGOFF
#   kravchek FLAGON gives 16  -> another node holds it (or the flag cannot be
#                                reached): run the busy door kravmsgs instead
#
# FLAGON is one atomic step, so two nodes starting at the same moment never
# both get in. Every node must see the same flag: leave MORVANE_FLAG unset
# (the machine's flag /morvane-flag-04ff) or set it alike for all of them.
# Arguments of this script are handed to the KRAV door.
#
# A board hangs up a node by signalling this script's own process: SIGHUP,
# SIGTERM five seconds later, SIGKILL five seconds after that. The shell runs
# a trap only once the command in front of it has ended, so the guarded door
# runs in the background while the script waits for it, and each signal is
# handed on to the door at once:
#   SIGHUP           the door gets SIGHUP; the flag comes off when it has ended
#   SIGTERM, SIGINT  the door gets SIGTERM and the flag comes off at once, well
#                    before a SIGKILL can come
# (A door started in the background by the shell ignores SIGINT, so the
# sysop's Ctrl-C is handed on as SIGTERM.) The flag is cleared once only: by
# a second time another node may have taken the door. The door keeps this
# script's standard input, the caller's line on boards that pass it there.
#
# Settings (environment variables; the defaults suit a node that runs the
# script in its door directory):
#   KRAVCHEK         the flag utility
#   KRAVMSGS         the busy door
#   KRAVMSGS_CONFIG  the busy door's configuration file
#   KRAV_DOOR        the guarded door
# The two programs are by default those of this source tree's build (./run.sh)
# when the script runs from the tree, else those on the PATH (an installed
# Morvane, whose copy of the script is in share/morvane/).
set -u

tree=$(cd "$(dirname "$0")/.." && pwd)
built=
[ -x "$tree/build/kravchek" ] && [ -x "$tree/build/kravmsgs" ] && built=$tree/build/
KRAVCHEK=${KRAVCHEK:-${built}kravchek}
KRAVMSGS=${KRAVMSGS:-${built}kravmsgs}
KRAVMSGS_CONFIG=${KRAVMSGS_CONFIG:-KRAVMSGS.CFG}
KRAV_DOOR=${KRAV_DOOR:-./krav}

if "$KRAVCHEK" FLAGON; then
  door=
  flag_held=yes

  release_flag() {
    if [ "$flag_held" = yes ]; then
      flag_held=no
      "$KRAVCHEK" FLAGOFF
    fi
  }

  # A wait interrupted by a further signal runs that signal's trap, which
  # ends the script.
  on_hangup() {
    if [ -n "$door" ]; then
      kill -HUP "$door" 2>/dev/null
      wait "$door"
    fi
    release_flag
    exit 129
  }

  on_stop() {
    [ -n "$door" ] && kill -TERM "$door" 2>/dev/null
    release_flag
    [ -n "$door" ] && wait "$door"
    exit "$1"
  }

  trap on_hangup HUP
  trap 'on_stop 130' INT
  trap 'on_stop 143' TERM
  exec 3<&0
  "$KRAV_DOOR" "$@" <&3 3<&- &
  door=$!
  exec 3<&-
  status=0
  wait "$door" || status=$?
  trap - HUP INT TERM
  release_flag
  exit "$status"
fi

exec "$KRAVMSGS" "$KRAVMSGS_CONFIG"
