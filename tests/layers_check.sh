#!/usr/bin/env bash
# Checks that every include in the tree runs down the layers: a file may
# include headers of its own folder and of the folders below it, never one
# above it or beside it.
#
#   tests/layers_check.sh SOURCE-FOLDER
#
# Headers are named "morvane/<folder>/<file>.h"; the standard library and
# the system's headers (<...>) are not looked at. The door template,
# examples/hello-door/, is a project of its own outside the tree: it names
# the installed headers as <morvane/...> and its own files in quotes, so
# every quoted include there must be one of its files. The folders each
# folder may include, besides its own:
set -euo pipefail
root=${1:?usage: layers_check.sh SOURCE-FOLDER}
declare -A below=(
  [platform]=""
  [prim]="platform"
  [toolkit]="prim platform"
  [testing]="toolkit prim platform tools"
  [door]="toolkit prim platform"
  [flagutil]="prim platform"
  [tools]=""
  [adapter]="toolkit prim platform tools"
  [watch]="platform"
  [examples]="toolkit prim platform tools"
  [tests]="*"
  [bench]="*"
  [fuzz]="*"
)
status=0
cd "$root"
template=examples/hello-door
while IFS= read -r file; do
  folder=${file%%/*}
  if [ "${file#"$template"/}" != "$file" ]; then
    while IFS=: read -r line target; do
      if [ ! -f "$template/$target" ]; then
        echo "$file:$line: includes \"$target\", which is not a file of the door template ($template)"
        status=1
      fi
    done < <(grep -nE '^\s*#\s*include\s+"' "$file" | sed -nE 's/^([0-9]+):\s*#\s*include\s+"([^"]+)".*/\1:\2/p')
    continue
  fi
  allowed=${below[$folder]-}
  if [ -z "${below[$folder]+set}" ]; then
    echo "$file: its folder $folder has no place among the layers (tests/layers_check.sh)"
    status=1
    continue
  fi
  [ "$allowed" = "*" ] && continue
  while IFS=: read -r line target; do
    [ "$target" = "$folder" ] && continue
    [ "$target" = door.h ] && [ "$folder" != platform ] && [ "$folder" != prim ] && continue
    case " $allowed " in
      *" $target "*) ;;
      *)
        echo "$file:$line: includes morvane/$target/..., a folder that $folder may not use"
        status=1
        ;;
    esac
  done < <(grep -nE '^\s*#\s*include\s+"' "$file" |
    sed -nE 's/^([0-9]+):\s*#\s*include\s+"morvane\/([^/"]+)(\/|").*/\1:\2/p')
  if grep -nE '^\s*#\s*include\s+"' "$file" | grep -vE '"morvane/' | grep -q .; then
    grep -nE '^\s*#\s*include\s+"' "$file" | grep -vE '"morvane/' |
      sed "s|^|$file:|; s|\$|  (a header of the tree is named morvane/<folder>/...)|"
    status=1
  fi
done < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
exit $status
