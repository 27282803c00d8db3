#!/usr/bin/env bash
# A board started for each connection by xinetd or socat, which then runs
# the door with the caller on its standard input and output: the telnet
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
# DOOR32.SYS or DOOR.SYS and runs the door entry
#
#   xinetd.sh [OPTION]... DROPFILE [NODEDIR] [-- DOOR [ARGUMENT]...]
#
# (launch.sh, beside this file, says what each word is). The caller hangs up
# by closing the connection: the door sees the end of its input and ends.
#
# xinetd makes the connection standard error too, where the caller would
# read the adapter's and the door's messages for the sysop: they go to the
# file MORVANE_ERRORS names instead (default NODEDIR/errors.log).
#
# MORVANE_UTF8=auto in the board's environment for telnet callers: the
# door asks each caller's terminal at the start whether it speaks UTF-8 (a
# telnet client in a terminal window of today, most likely) or code page 437
# (a BBS client), and sends its code page 437 art, box drawing and all, as
# that terminal shows it (=1 when every caller's terminal speaks UTF-8).
set -u
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/launch.sh"
morvane_drop_file_recipe log --stdio --telnet=1 -- "$@"
