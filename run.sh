#!/usr/bin/env bash
# Builds the programs and runs the busy door on the bundled sample board for a
# local caller, on this terminal. The build shows its progress; the door's
# last screen stays on the terminal after the run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh"
echo "run.sh: configuring $here/build"
"$here/scripts/configure.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "run.sh: building kravmsgs and kravchek"
cmake --build "$here/build" -j"$(nproc)" --target kravmsgs kravchek
exec "$here/examples/run-sample.sh" "$here/build/kravmsgs"
