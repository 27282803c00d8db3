#!/usr/bin/env bash
# Lays out every C++ source of the tree with clang-format and the tree's
# .clang-format, or with --check reports each file whose layout differs and
# fails. Layout differs between clang-format's major versions; the tree is
# laid out by version 14 (Debian 12's), so both run only with that one
# (scripts/checker.sh): without it, the rewrite fails and the check is
# skipped (exit code 77), or fails under CI.
#
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; fail on any difference
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
check=0
case "${1-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
# shellcheck source=scripts/checker.sh
. "$here/scripts/checker.sh"
if [ "$check" = 1 ]; then
  use_checker format clang-format
else
  use_checker format clang-format --needed
fi
# Every folder of the tree but the builds' own.
mapfile -t sources < <(cd "$here" && find . \( -name 'build*' -o -name '.git' \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
cd "$here"
if [ "$check" = 0 ]; then
  "$checker" -i "${sources[@]}"
  exit 0
fi
# One run over every file; each difference is a warning that names its file.
if ! report=$("$checker" --dry-run "${sources[@]}" 2>&1); then
  echo "format: clang-format failed:" >&2
  printf '%s\n' "$report" >&2
  exit 1
fi
mapfile -t differ < <(printf '%s\n' "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: .*/\1/p' | sort -u)
if [ ${#differ[@]} -gt 0 ]; then
  echo "format: laid out otherwise than clang-format would (scripts/format.sh rewrites them):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "format: every source laid out as clang-format lays it out"
