#!/bin/sh
# A board that hands the door the caller's telnet connection as an open socket
# and leaves telnet to the door: the raw bytes of the connection, negotiation
# and all. The board writes DOOR32.SYS with comm type 2 and the socket's
# descriptor; its door command for the node is
#
#   telnet-socket.sh DROPFILE NODEDIR [DOOR]
#
# DROPFILE: the DOOR32.SYS (or DOOR.SYS) the board wrote for the caller.
# NODEDIR: a folder of the node's own, where the door's files go.
# DOOR: the Morvane door to run (default kravmsgs), found on the PATH.
# morvane-dropfile writes PCBOARD.SYS, PCBOARD.DAT, USERS and MORVANE.CFG into
# NODEDIR and prints the settings for the caller's line (MORVANE_SOCKET, and
# MORVANE_TELNET=1); the door then runs in NODEDIR. Its exit code is the
# script's; a drop file the adapter refuses ends it with exit code 2.
set -eu
settings=$(morvane-dropfile -- "$1" "$2")
eval "$settings"
cd "$2"
exec "${3:-kravmsgs}" MORVANE.CFG
