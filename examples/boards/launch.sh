# shellcheck shell=bash
# What the board recipes of this folder share; each one sources this file
# (bash) from beside it.
#
# A recipe is run by the board's door entry as
#
#   RECIPE [OPTION]... DROPFILE [NODEDIR] [-- DOOR [ARGUMENT]...]
#
# (pty-node.sh takes the node's number NODE in place of DROPFILE [NODEDIR]):
#
#   DROPFILE  the DOOR32.SYS or DOOR.SYS the board wrote for the caller.
#   NODEDIR   a folder of the node's own, where morvane-dropfile writes
#             PCBOARD.SYS, PCBOARD.DAT, USERS and MORVANE.CFG for the
#             caller; default: the drop file's folder, which must then be
#             the node's own.
#   DOOR      the Morvane door to run, given its ARGUMENTs after the
#             configuration file, found on the PATH; default: the door the
#             recipe is called by (below), else the setting MORVANE_DOOR,
#             else kravmsgs.
#   OPTION    morvane-dropfile's own (--stdio, --telnet=0|1, --board=NAME),
#             handed to it after the recipe's; and --door-dir=FOLDER.
#
# For a board whose door entry is a bare path, with no words of its own
# (pty-node.sh's boards), one door entry names one door by a symbolic link
# to the recipe named after the door, DOOR.sh, in the door's folder:
# /srv/bbs/doors/demo/morvane-demo.sh, a link to pty-node.sh, runs
# morvane-demo (the program of that name beside the link, else the one on
# the PATH) in /srv/bbs/doors/demo. A link of another name is refused.
#
# The door runs in the door's folder, the one folder all the nodes share:
# --door-dir, else the setting MORVANE_DOOR_DIR, else the folder of DOOR
# when DOOR is given as a path (/srv/bbs/doors/demo/morvane-demo runs in
# /srv/bbs/doors/demo, where its bulletins are), else the folder of the
# link the recipe is called by, else the folder the board started the
# recipe in. The node-lock file, which keeps a door that serves
# one node at a time from a second node, lies there, and so does MORVANE.ERR;
# the node's own files stay in NODEDIR, and the door is given its
# configuration file by its absolute path, NODEDIR/MORVANE.CFG.
#
# The recipe ends as the door (the same process: nothing is left behind when
# the door ends), with the door's exit code; with 2 for a bad command line or
# a drop file morvane-dropfile refuses, 1 when it cannot write the node's
# files.

morvane_options=()  # morvane-dropfile's options as given
morvane_words=()    # the words before "--": DROPFILE [NODEDIR], or NODE
morvane_door=()     # DOOR and its ARGUMENTs
morvane_door_dir=   # --door-dir, else MORVANE_DOOR_DIR; empty: from DOOR
morvane_problem=    # what is wrong with the command line, for the sysop
morvane_drop_file=  # DROPFILE
morvane_node_dir=   # NODEDIR
morvane_link_dir=   # the folder of the door's link the recipe is called by

# Keeps the first thing wrong with the command line; false.
morvane_wrong() {
  [ -n "$morvane_problem" ] || morvane_problem=$1
  return 2
}

# Reads the recipe's command line into the variables above; false (and
# morvane_problem says why) for an option neither the recipe nor
# morvane-dropfile knows. The words are read all the same, so that the
# node's folder is known for the log of a board whose standard error is the
# caller's.
morvane_read_command_line() {
  morvane_door_dir=${MORVANE_DOOR_DIR:-}
  while [ $# -gt 0 ]; do
    case $1 in
      --)
        shift
        morvane_door=("$@")
        break
        ;;
      --door-dir=*) morvane_door_dir=${1#--door-dir=} ;;
      --stdio | --telnet=0 | --telnet=1 | --board=*) morvane_options+=("$1") ;;
      -?*) morvane_wrong "${0##*/}: unknown option $1" ;;
      *) morvane_words+=("$1") ;;
    esac
    shift
  done
  [ ${#morvane_door[@]} -gt 0 ] || morvane_door_by_default
  [ -z "$morvane_problem" ]
}

# The door when the command line names none: DOOR for a symbolic link named
# DOOR.sh that the recipe is called by (the program beside the link, else
# the one on the PATH), its folder kept for the door's; else MORVANE_DOOR,
# else kravmsgs. A link of another name is refused (false).
morvane_door_by_default() {
  local called=${0##*/} recipe
  recipe=$(basename -- "$(readlink -f -- "$0")")
  if [ "$called" = "$recipe" ]; then
    morvane_door=("${MORVANE_DOOR:-kravmsgs}")
    return
  fi
  case $called in
    ?*.sh)
      morvane_link_dir=$(dirname -- "$0")
      morvane_door=("${called%.sh}")
      if [ -f "$morvane_link_dir/${called%.sh}" ] && [ -x "$morvane_link_dir/${called%.sh}" ]; then
        morvane_door=("$morvane_link_dir/${called%.sh}")
      fi
      ;;
    *) morvane_wrong "$called: a link to $recipe is named after its door: DOOR.sh" ;;
  esac
}

# DROPFILE [NODEDIR] from the words read; false (and morvane_problem says
# why) for any other number of words, the second word then taken for the
# node's folder all the same, for the log.
morvane_drop_file_and_node_folder() {
  case ${#morvane_words[@]} in
    1) morvane_node_dir=$(dirname -- "${morvane_words[0]}") ;;
    2) morvane_node_dir=${morvane_words[1]} ;;
    *)
      morvane_node_dir=${morvane_words[1]:-}
      morvane_wrong "usage: ${0##*/} [OPTION]... DROPFILE [NODEDIR] [-- DOOR [ARGUMENT]...]"
      return
      ;;
  esac
  morvane_drop_file=${morvane_words[0]}
}

# For a board whose standard error reaches the caller: the messages for the
# sysop go to the file MORVANE_ERRORS names, else NODEDIR/errors.log. False
# when there is no node's folder to put it in (nothing is said then).
morvane_errors_to_the_log() {
  [ -d "$morvane_node_dir" ] || return 2
  exec 2>>"${MORVANE_ERRORS:-$morvane_node_dir/errors.log}"
}

# Says what is wrong with the command line, if anything; false then.
morvane_command_line_ok() {
  [ -z "$morvane_problem" ] && return 0
  echo "$morvane_problem" >&2
  return 2
}

# Writes the node's files into NODEDIR from DROPFILE with morvane-dropfile
# (the recipe's options OPTION... first, then those given), takes its
# settings and runs the door in the door's folder. Returns only when the
# adapter refuses or the door cannot be started.
morvane_run_door() {  # [OPTION]...
  local node_dir settings door_dir door=${morvane_door[0]}
  node_dir=$(cd -- "$morvane_node_dir" && pwd -P) || return 2
  # The settings are taken first and then given to eval: an eval of the
  # adapter's output itself succeeds even when the adapter refused.
  settings=$(morvane-dropfile "$@" ${morvane_options[@]+"${morvane_options[@]}"} -- \
    "$morvane_drop_file" "$node_dir") || return
  eval "$settings"
  case $door in
    /*) ;;
    */*) door=$PWD/$door ;;  # found from the door's folder too
  esac
  door_dir=$morvane_door_dir
  if [ -z "$door_dir" ]; then
    case $door in
      */*) door_dir=$(dirname -- "$door") ;;
      *) door_dir=${morvane_link_dir:-.} ;;
    esac
  fi
  cd -- "$door_dir" || return 2
  exec "$door" "$node_dir/MORVANE.CFG" "${morvane_door[@]:1}"
}

# The whole of a recipe whose board gives it DROPFILE [NODEDIR]: its command
# line WORD... read, standard error sent to the log first when ERRORS is
# "log" (a board whose standard error is the caller's), and the door run
# with the recipe's options OPTION... Ends the recipe.
morvane_drop_file_recipe() {  # ERRORS [OPTION]... -- WORD...
  local errors=$1 options=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  shift
  morvane_read_command_line "$@"
  morvane_drop_file_and_node_folder
  if [ "$errors" = log ]; then
    morvane_errors_to_the_log || exit 2  # no folder for the log: nothing where the caller sees it
  fi
  morvane_command_line_ok || exit 2
  morvane_run_door ${options[@]+"${options[@]}"}
  exit
}
