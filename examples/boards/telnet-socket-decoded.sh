#!/bin/sh
# A board that hands the door the caller's telnet connection as an open socket
# after it has taken care of telnet itself: the door gets the caller's 8-bit
# bytes and sends its own as they are (MORVANE_TELNET=0). The board writes
# DOOR32.SYS with comm type 2 and the socket's descriptor; its door command
# for the node is
#
#   telnet-socket-decoded.sh DROPFILE NODEDIR [DOOR]
#
# DROPFILE, NODEDIR and DOOR as for telnet-socket.sh.
set -eu
settings=$(morvane-dropfile --telnet=0 -- "$1" "$2")
eval "$settings"
cd "$2"
exec "${3:-kravmsgs}" MORVANE.CFG
