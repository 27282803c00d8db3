#!/usr/bin/env bash
# A board that starts the door as "SCRIPT NODE", the node's number alone,
# with the caller on a pseudo-terminal as standard input and output, after
# writing door.sys (52 lines, "COM1:") and door32.sys (comm type 0, local,
# though the caller is remote) into a temporary folder of the node. On a
# hang-up it closes the pseudo-terminal: the door, which leads its own
# session, gets SIGHUP (else the end of its input) and ends by itself; the
# board neither signals it nor waits for it. The door entry in the board's
# configuration is this recipe's path:
#
#   pty-node.sh [OPTION]... NODE [-- DOOR [ARGUMENT]...]
#
# The door takes the caller from door.sys on standard input and output
# (--stdio; morvane-dropfile says on the log that the file names COM1:).
# (launch.sh, beside this file, says what OPTION and DOOR are.) Settings,
# from the board's environment or written in here:
MORVANE_NODE_DIR=${MORVANE_NODE_DIR:-}  # the node's temporary folder, %N for NODE: /srv/bbs/temp/node%N
#   MORVANE_DOOR, MORVANE_DOOR_DIR: the door and its folder (launch.sh).
#   MORVANE_ERRORS: the log of the messages for the sysop (default: errors.log
#     in the node's folder); standard error is the caller's terminal here.
#   MORVANE_UTF8=1 when the callers' terminals speak UTF-8 rather than code
#     page 437 and the board relays the door's bytes as they are: the door
#     then sends its code page 437 art as UTF-8.
set -u
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/launch.sh"
morvane_read_command_line "$@"
node=${morvane_words[0]:-}
if [ ${#morvane_words[@]} -ne 1 ] || [[ ! $node =~ ^[1-9][0-9]{0,2}$ ]]; then
  morvane_wrong "usage: ${0##*/} [OPTION]... NODE [-- DOOR [ARGUMENT]...]"
fi
morvane_node_dir=${MORVANE_NODE_DIR//"%N"/$node}
morvane_drop_file=$morvane_node_dir/door.sys
morvane_errors_to_the_log || exit 2  # no folder for the log: say nothing where the caller would see it
morvane_command_line_ok || exit 2
morvane_run_door --stdio
