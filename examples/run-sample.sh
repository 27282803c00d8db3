#!/usr/bin/env bash
# Runs a door on a fresh copy of its sample board, for a local caller on
# this terminal:
#
#   examples/run-sample.sh PATH-TO-KRAVMSGS
#   examples/run-sample.sh PATH-TO-MORVANE-DEMO examples/demo/board DEMO.CFG
#
# The door writes PCBOARD.SYS back and may append to MORVANE.ERR, so it never
# runs in the source tree: the board is copied into a new scratch folder,
# whose configuration file and PCBOARD.DAT are pointed at the copy. The
# folder is kept afterwards for a look at what the door left behind.
set -euo pipefail
door=${1:?usage: run-sample.sh PATH-TO-DOOR [BOARD-FOLDER CONFIGURATION-FILE]}
door=$(cd "$(dirname "$door")" && pwd)/$(basename "$door")
here=$(cd "$(dirname "$0")" && pwd)
sample=${2:-$here/board}
config=${3:-KRAVMSGS.CFG}
board=$(mktemp -d "${TMPDIR:-/tmp}/morvane-sample-XXXXXX")
cp "$sample"/* "$board"/

# Replaces line $2 of file $1 by $3, keeping the CR LF line ends.
replace_line() {
  LINE_TEXT=$3 awk -v n="$2" 'NR == n { printf "%s\r\n", ENVIRON["LINE_TEXT"]; next } { print }' \
    "$1" >"$1.new"
  mv "$1.new" "$1"
}
replace_line "$board/$config" 1 "$board/PCBOARD.SYS"       # configuration line 1
replace_line "$board/PCBOARD.DAT" 29 "$board/USERS"        # item 29, the USERS file

cd "$board"
status=0
"$door" "$config" || status=$?
echo "The sample board ran in $board (exit code $status)." >&2
exit "$status"
