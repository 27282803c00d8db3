#!/usr/bin/env bash
# A board that hands the door the caller's telnet connection as an open
# socket and leaves telnet to the door: the raw bytes of the connection,
# negotiation and all (MORVANE_TELNET=1). The board writes DOOR32.SYS with
# comm type 2 and the socket's descriptor, passes the descriptor on and runs
# the door entry
#
#   telnet-socket.sh [OPTION]... DROPFILE [NODEDIR] [-- DOOR [ARGUMENT]...]
#
# (launch.sh, beside this file, says what each word is). It hangs up by
# closing the socket: the door sees its caller gone and ends by itself. A
# drop file that names no socket the board passed is refused (--socket).
#
# MORVANE_UTF8=auto in the board's environment for telnet callers: the
# door asks each caller's terminal at the start whether it speaks UTF-8 (a
# telnet client in a terminal window of today, most likely) or code page 437
# (a BBS client), and sends its code page 437 art, box drawing and all, as
# that terminal shows it (=1 when every caller's terminal speaks UTF-8).
set -u
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/launch.sh"
morvane_drop_file_recipe standard-error --socket -- "$@"
