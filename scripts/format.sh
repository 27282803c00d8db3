#!/usr/bin/env bash
# Lays out every C++ source of the tree with clang-format and the tree's
# .clang-format, or with --check reports each file whose layout differs and
# fails. Layout differs between clang-format's major versions; the tree is
# laid out by version 14 (Debian 12's), so the check runs only with that one.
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
if ! command -v clang-format >/dev/null; then
  echo "format: skipped, clang-format is not installed"
  exit 0
fi
version=$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$check" = 1 ] && [ "$version" != 14 ]; then
  echo "format: skipped, clang-format $version lays out differently from version 14"
  exit 0
fi
# Every folder of the tree but the builds' own.
mapfile -t sources < <(cd "$here" && find . \( -name 'build*' -o -name '.git' \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
cd "$here"
if [ "$check" = 0 ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi
# One run over every file; each difference is a warning that names its file.
if ! report=$(clang-format --dry-run "${sources[@]}" 2>&1); then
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
