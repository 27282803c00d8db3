#!/usr/bin/env bash
# Builds every program and runs the busy door on the bundled sample board for
# a local caller, on this terminal. The build shows its progress; the door's
# last screen stays on the terminal after the run. As root it installs what
# building and running need first (scripts/deps.sh build), nothing of the
# tests': a build folder it configures first has the tests off.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh" build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ -f "$here/build/CMakeCache.txt" ] || options+=(-DMORVANE_TESTS=OFF)
echo "run.sh: configuring $here/build"
"$here/scripts/configure.sh" "$here/build" "${options[@]}" >/dev/null
programs=(kravmsgs kravchek morvane-dropfile morvane-demo morvane-watch morvane-boardgen)
echo "run.sh: building ${programs[*]}"
cmake --build "$here/build" -j"$(nproc)" --target "${programs[@]}"
exec "$here/examples/run-sample.sh" "$here/build/kravmsgs"
