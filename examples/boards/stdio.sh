#!/usr/bin/env bash
# A board that runs the door with the caller on its standard input and
# output (a pseudo-terminal the board relays to the caller, or pipes) and
# gives it the path of the drop file it wrote, DOOR32.SYS or DOOR.SYS,
# whatever line that names, local included (MORVANE_STDIO=1). Its door
# entry runs
#
#   stdio.sh [OPTION]... DROPFILE [NODEDIR] [-- DOOR [ARGUMENT]...]
#
# (launch.sh, beside this file, says what each word is; the node's folder is
# the drop file's unless NODEDIR is given). It hangs up by closing the
# pseudo-terminal or the pipes: the door gets SIGHUP, or the end of its
# input, and ends by itself.
#
# Standard error is often that same terminal, where the caller would read
# the adapter's and the door's messages for the sysop: they go to the file
# MORVANE_ERRORS names instead (default NODEDIR/errors.log).
#
# WWIV 5.9 is such a board with a chain in its STDIO mode: the chain's
# command line "stdio.sh --door-dir=/srv/bbs/doors/demo %E -- morvane-demo"
# (WWIV runs it with /bin/bash -c, %E the path of the DOOR32.SYS it wrote in
# e/<node>/temp/, the node's own folder).
#
# MORVANE_UTF8=auto in the board's environment for telnet callers, when the
# board relays the door's bytes as they are: the door asks each caller's
# terminal at the start whether it speaks UTF-8, and sends its code page 437
# art so when it does (=1 when every caller's terminal does).
set -u
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/launch.sh"
morvane_drop_file_recipe log --stdio -- "$@"
