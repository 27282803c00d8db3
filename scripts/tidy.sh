#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy over every source of the tree
# in a build's compile database, side by side on every core, and fails on
# any finding. The tests, the fuzzers and the benchmarks are left out: they
# are mostly the test framework's macros, which would take most of the time
# and find nothing of the system's; the compiler's warnings cover them. What
# clang-tidy finds differs between its major versions; the tree is kept clean
# by version 14 (Debian 12's), so the check runs only with that one
# (scripts/checker.sh): without it the check is skipped (exit code 77), or
# fails under CI. The compiler's own warnings are the build's to report (clang does not know all
# of GCC's): clang-tidy reports only its checks.
#
#   scripts/tidy.sh build
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 <build folder with compile_commands.json>}" && pwd)
# shellcheck source=scripts/checker.sh
. "$here/scripts/checker.sh"
use_checker tidy clang-tidy
mapfile -t sources < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep "^$here/" | grep -vE "^$here/(tests|fuzz|bench)/" | sort -u)
if [ ${#sources[@]} -eq 0 ]; then
  echo "tidy: no source of the tree in $build/compile_commands.json" >&2
  exit 1
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! printf '%s\n' "${sources[@]}" |
  xargs -d '\n' -n 1 -P "$(nproc)" "$checker" -p "$build" --quiet --warnings-as-errors='*' \
    --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-error >"$report" 2>&1; then
  echo "tidy: clang-tidy found something:" >&2
  grep -v '^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$' "$report" >&2
  exit 1
fi
echo "tidy: ${#sources[@]} sources, nothing found"
