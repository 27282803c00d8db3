#!/usr/bin/env bash
# Checks every quoted include of the tree:
# - it names a file of the tree by its path from the top of the tree, the
#   one include folder ("morvane/toolkit/output.h" is that file, as is
#   "tests/support/door_run.h"), so a reader, grep or an editor finds it;
# - it runs down the layers: a file may include headers of its own layer and
#   of the layers below it, never one above it or beside it.
#
#   tests/layers_check.sh SOURCE-FOLDER
#
# The library's layers are the folders under morvane/ (morvane/platform/...
# is the layer platform, whatever sub-folder it is in); morvane/door.h, the
# umbrella header, counts as the toolkit. The programs, the examples, the
# tests, the benchmarks and the fuzzers are layers of their own, each its
# top folder. The standard library and the system's headers (<...>) are not
# looked at. The door templates, examples/hello-door/ and
# examples/hello-c-door/, are projects of their own outside the tree: each
# names the installed headers as <morvane/...> and its own files in quotes,
# so every quoted include there must be one of its files. The layers each layer may include, besides its own:
set -euo pipefail
root=${1:?usage: layers_check.sh SOURCE-FOLDER}
declare -A below=(
  [platform]=""
  [prim]="platform"
  [toolkit]="prim platform"
  [tools]="toolkit platform"  # headers only: the byte type and the drop file's layout
  [testing]="toolkit prim platform tools"
  [door]="toolkit prim platform"
  [flagutil]="prim platform"
  [adapter]="toolkit prim platform tools"
  [watch]="platform"
  [examples]="toolkit prim platform tools"
  [tests]="*"
  [bench]="*"
  [fuzz]="*"
)
# The layer of a path of the tree.
layer_of() {
  case "$1" in
    morvane/door.h | morvane/door_c.h) echo toolkit ;;
    morvane/*/*) local rest=${1#morvane/}; echo "${rest%%/*}" ;;
    morvane/*) echo morvane ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}
status=0
cd "$root"
# The door template a file is in, if any.
template_of() {
  case "$1" in
    examples/hello-door/* | examples/hello-c-door/*) echo "${1%/*}" ;;
  esac
}
while IFS= read -r file; do
  template=$(template_of "$file")
  if [ -n "$template" ]; then
    while IFS=: read -r line target; do
      if [ ! -f "$template/$target" ]; then
        echo "$file:$line: includes \"$target\", which is not a file of the door template ($template)"
        status=1
      fi
    done < <(grep -nE '^\s*#\s*include\s+"' "$file" | sed -nE 's/^([0-9]+):\s*#\s*include\s+"([^"]+)".*/\1:\2/p')
    continue
  fi
  folder=$(layer_of "$file")
  if [ -z "${below[$folder]+set}" ]; then
    echo "$file: its folder ${folder:-(the top)} has no place among the layers (tests/layers_check.sh)"
    status=1
    continue
  fi
  allowed=${below[$folder]}
  while IFS=: read -r line target; do
    if [ ! -f "$target" ]; then
      echo "$file:$line: includes \"$target\", which is not a file of the tree at that path from its top"
      status=1
      continue
    fi
    [ "$allowed" = "*" ] && continue
    target_layer=$(layer_of "$target")
    [ "$target_layer" = "$folder" ] && continue
    case " $allowed " in
      *" $target_layer "*) ;;
      *)
        echo "$file:$line: includes $target, of the layer $target_layer, which $folder may not use"
        status=1
        ;;
    esac
  done < <(grep -nE '^\s*#\s*include\s+"' "$file" | sed -nE 's/^([0-9]+):\s*#\s*include\s+"([^"]+)".*/\1:\2/p')
done < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' '*.c' 2>/dev/null ||
  find . -name '*.cpp' -o -name '*.h' -o -name '*.c' | sed 's|^\./||')
exit $status
