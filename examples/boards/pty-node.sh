#!/usr/bin/env bash
# A board that starts the door as "SCRIPT NODE", the node's number alone,
# with the caller on a pseudo-terminal as standard input and output, after
# writing door.sys (52 lines, "COM1:") and door32.sys (comm type 0, local,
# though the caller is remote) into a temporary folder of the node (Envy:
# also chain.txt and dorinfo1.def, in <temp path>/<N>/). On a hang-up it
# closes the pseudo-terminal: the door, which leads its own session, gets
# SIGHUP (else the end of its input) and ends by itself; the board neither
# signals it nor waits for it. The door entry in the board's configuration
# can give no words of its own, so it is a symbolic link to this recipe,
# named after the door and in the door's folder, one for each door:
#
#   ln -s /usr/share/morvane/boards/pty-node.sh /srv/bbs/doors/demo/morvane-demo.sh
#
# and the board runs it as
#
#   /srv/bbs/doors/demo/morvane-demo.sh NODE
#
# (morvane-demo, run in /srv/bbs/doors/demo). Called by its own name it
# runs the door the setting MORVANE_DOOR names, else kravmsgs:
#
#   pty-node.sh [OPTION]... NODE [-- DOOR [ARGUMENT]...]
#
# The door takes the caller from door.sys on standard input and output
# (--stdio; morvane-dropfile says on the log that the file names COM1:).
# (launch.sh, beside this file, says what OPTION and DOOR are.) Settings,
# from the board's environment or written in here:
MORVANE_NODE_DIR=${MORVANE_NODE_DIR:-}  # the node's temporary folder, %N for NODE: /srv/bbs/temp/%N
#   MORVANE_DOOR, MORVANE_DOOR_DIR: the door and its folder (launch.sh).
#   MORVANE_ERRORS: the log of the messages for the sysop (default: errors.log
#     in the node's folder); standard error is the caller's terminal here.
#   MORVANE_UTF8=auto for telnet callers: the door asks each caller's
#     terminal at the start whether it speaks UTF-8, and sends its code page
#     437 art so when it does (=1 when every caller's terminal does).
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
