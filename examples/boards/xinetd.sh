#!/bin/sh
# A board started for each connection by xinetd or socat, which then runs the
# door with the caller on its standard input and output: the telnet
# connection itself, raw bytes, so the door speaks telnet (MORVANE_STDIO=1,
# MORVANE_TELNET=1). Such a board is started by an xinetd service like
#
#   service bbs
#   {
#       type        = UNLISTED
#       port        = 2323
#       socket_type = stream
#       wait        = no
#       user        = bbs
#       server      = /srv/bbs/board
#   }
#
# or by "socat TCP-LISTEN:2323,reuseaddr,fork EXEC:/srv/bbs/board". It writes
# DOOR32.SYS or DOOR.SYS; its door command for the node is
#
#   xinetd.sh DROPFILE NODEDIR [DOOR]
#
# DROPFILE, NODEDIR and DOOR as for telnet-socket.sh. xinetd makes the
# connection standard error too, where the caller would read the adapter's
# and the door's messages for the sysop: they go to the file MORVANE_ERRORS
# names instead (default NODEDIR/errors.log).
set -eu
[ -d "${2:-}" ] || exit 2  # no folder for the log: say nothing where the caller would see it
exec 2>>"${MORVANE_ERRORS:-$2/errors.log}"
settings=$(morvane-dropfile --stdio --telnet=1 -- "$1" "$2")
eval "$settings"
cd "$2"
exec "${3:-kravmsgs}" MORVANE.CFG
