#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh"
jobs=$(nproc)
for variant in build build-sanitize; do
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=ON)
  [ "$variant" = build-sanitize ] && flags+=(-DMORVANE_SANITIZE=ON)
  echo "== $variant"
  cmake -S "$here" -B "$here/$variant" "${flags[@]}" >/dev/null
  cmake --build "$here/$variant" -j"$jobs"
  (cd "$here/$variant" && ctest --output-on-failure -j"$jobs" </dev/null)
done
