#!/usr/bin/env bash
# Checks that CODE-MAP.md matches the tree: every source file (*.cpp, *.h,
# *.c, *.py, *.sh, CMakeLists.txt outside the build folders) is named in it, and every
# file or folder it names exists.
#
#   tests/code_map_check.sh SOURCE-FOLDER
#
# A map entry is a list line "- `path`, `path` — what it holds": the
# backticked paths before the dash are the entries; `name.{h,cpp}` names a
# header and its source.
set -euo pipefail
root=${1:?usage: code_map_check.sh SOURCE-FOLDER}
map="$root/CODE-MAP.md"
[ -f "$map" ] || { echo "no CODE-MAP.md in $root"; exit 1; }

listed=$(mktemp)
present=$(mktemp)
trap 'rm -f "$listed" "$present"' EXIT

# Entries: the backticked words before " — " on list lines, braces expanded.
grep -E '^- `' "$map" | sed 's/ — .*//' | grep -oE '`[^`]+`' | tr -d '`' |
  sed -E 's/^(.*)\.\{h,cpp\}$/\1.h\n\1.cpp/' | sort -u >"$listed"

(cd "$root" && find . \( -path ./.git -o -path './build*' -o -path ./.cache \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.py' -o -name '*.sh' \
  -o -name CMakeLists.txt \) -print) |
  sed 's|^\./||' | sort -u >"$present"

status=0
missing=$(comm -13 "$listed" "$present")
if [ -n "$missing" ]; then
  echo "CODE-MAP.md does not name these files:"
  echo "$missing" | sed 's/^/  /'
  status=1
fi
while IFS= read -r entry; do
  if [ ! -e "$root/$entry" ]; then
    echo "CODE-MAP.md names $entry, which is not in the tree"
    status=1
  fi
done <"$listed"
exit $status
