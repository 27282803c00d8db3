#!/usr/bin/env bash
# Builds the programs and runs the busy door on the bundled sample board for a
# local caller, on this terminal.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target kravmsgs kravchek >/dev/null
exec "$here/examples/run-sample.sh" "$here/build/kravmsgs"
