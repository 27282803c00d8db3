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
# Settings (environment variables; the defaults suit this source tree built
# with ./run.sh and a node that runs the script in its door directory):
#   KRAVCHEK         the flag utility
#   KRAVMSGS         the busy door
#   KRAVMSGS_CONFIG  the busy door's configuration file
#   KRAV_DOOR        the guarded door
set -u

tree=$(cd "$(dirname "$0")/.." && pwd)
KRAVCHEK=${KRAVCHEK:-$tree/build/kravchek}
KRAVMSGS=${KRAVMSGS:-$tree/build/kravmsgs}
KRAVMSGS_CONFIG=${KRAVMSGS_CONFIG:-KRAVMSGS.CFG}
KRAV_DOOR=${KRAV_DOOR:-./krav}

if "$KRAVCHEK" FLAGON; then
  # This node holds the door now. Should the node be hung up or stopped while
  # the door runs, the flag still comes off, or the door would stay shut.
  trap '"$KRAVCHEK" FLAGOFF; exit 129' HUP
  trap '"$KRAVCHEK" FLAGOFF; exit 130' INT
  trap '"$KRAVCHEK" FLAGOFF; exit 143' TERM
  status=0
  "$KRAV_DOOR" "$@" || status=$?
  trap - HUP INT TERM
  "$KRAVCHEK" FLAGOFF
  exit "$status"
fi

exec "$KRAVMSGS" "$KRAVMSGS_CONFIG"
