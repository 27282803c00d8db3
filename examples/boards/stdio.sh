#!/bin/sh
# A board that runs the door with the caller on its standard input and
# output: a pseudo-terminal the board relays to the caller, or pipes. The
# board writes DOOR32.SYS or DOOR.SYS, whatever line it names; its door
# command for the node is
#
#   stdio.sh DROPFILE NODEDIR [DOOR]
#
# DROPFILE, NODEDIR and DOOR as for telnet-socket.sh; the door gets
# MORVANE_STDIO=1. When the caller's terminal speaks UTF-8, the board's
# environment can give MORVANE_UTF8=1, which reaches the door as it is.
# Standard error is often that same terminal, where the caller would read the
# adapter's and the door's messages for the sysop: they go to the file
# MORVANE_ERRORS names instead (default NODEDIR/errors.log).
set -eu
[ -d "${2:-}" ] || exit 2  # no folder for the log: say nothing where the caller would see it
exec 2>>"${MORVANE_ERRORS:-$2/errors.log}"
settings=$(morvane-dropfile --stdio -- "$1" "$2")
eval "$settings"
cd "$2"
exec "${3:-kravmsgs}" MORVANE.CFG
