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
# MORVANE_UTF8=1 in the board's environment when the callers' terminals
# speak UTF-8 rather than code page 437 and the board relays the door's
# bytes as they are: the door then sends its code page 437 art as UTF-8.
set -u
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/launch.sh"
morvane_drop_file_recipe log --stdio -- "$@"
