#!/usr/bin/env bash
# A board that hands the door the caller's telnet connection as an open
# socket after it has taken care of telnet itself: the door gets the
# caller's 8-bit bytes and sends its own as they are (MORVANE_TELNET=0). The
# board writes DOOR32.SYS with comm type 2 and the socket's descriptor,
# passes the descriptor on and runs the door entry
#
#   telnet-socket-decoded.sh [OPTION]... DROPFILE [NODEDIR] [-- DOOR [ARGUMENT]...]
#
# (launch.sh, beside this file, says what each word is). It hangs up by
# closing the socket: the door sees its caller gone and ends by itself. A
# drop file that names no socket the board passed is refused (--socket).
#
# MORVANE_UTF8=auto in the board's environment for telnet callers, when the
# board passes the door's bytes on as they are: the door asks each caller's
# terminal at the start whether it speaks UTF-8, and sends its code page 437
# art so when it does (=1 when every caller's terminal does). Neither when
# the board turns code page 437 into UTF-8 itself.
set -u
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/launch.sh"
morvane_drop_file_recipe standard-error --socket --telnet=0 -- "$@"
