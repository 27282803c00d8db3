#!/usr/bin/env bash
# Measures every performance figure of the system in one run and prints each
# beside its target and its reference figure:
#
#   bench/run.sh [BUILD-FOLDER]        (default: build-bench in the tree)
#
# It builds what it needs first (Release, -DMORVANE_BENCH=ON) in
# BUILD-FOLDER, then measures, on this machine and in this one run:
#
#   1. the CPU share of a whole busy-door run (kravmsgs on a copy of the
#      sample board, a remote caller on COM1, which is a pseudo-terminal
#      standing in for the modem): CPU time from wait4() over wall time,
#      caller quiet or typing 1,000 bytes a second throughout, the sysop's
#      side a pseudo-terminal of its own or nothing (headless);
#   2. the CPU of the example door (morvane-demo, examples/demo/board,
#      DEMO.CFG) waiting at its menu for 10 seconds on the sysop's
#      pseudo-terminal, from the kernel's count of its running time
#      (/proc/PID/schedstat, in nanoseconds);
#   3. start-up: from just before exec to the first byte read on the
#      caller's pseudo-terminal, for kravmsgs (sysop's side headless) and for
#      /bin/echo writing to a pseudo-terminal, runs taken in turn;
#   4. kravchek DISPLAY against /bin/true, exec to exit, taken in turn (on a
#      tracking flag of the benchmark's own, removed at the end);
#   5. five hundred busy doors on five hundred pseudo-terminals started at
#      once: exit codes, each caller's stream against a lone run's, the
#      slowest wall time against a lone run started at the same point of the
#      clock second, and the peak resident memory (VmHWM) of each;
#   6. the throughput of the console's ANSI driver, HIGH_LIGHT and the other
#      paths every byte takes (bench/throughput_bench, Google Benchmark):
#      time per run and bytes per second, so that a fall shows.
#
# Times are medians of repeated runs; start-up figures are ratios of medians
# measured in the same run, so a busy machine slows both sides alike. The
# references are fixed figures: what these programs measured before they
# were tuned, and what other programs of the kind measure on this class of
# machine. The five hundred doors need that many pseudo-terminals; where the
# system gives fewer, the count is lowered and a note says so.
#
# Exits 1 when a figure misses its target, 2 when it cannot run (no python3,
# a failed build). Scratch folders are removed at the end.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/.." && pwd)
build=${1:-$tree/build-bench}
command -v python3 >/dev/null || {
  echo "bench/run.sh: python3 is needed to drive the runs" >&2
  exit 2
}
"$tree/scripts/deps.sh" || exit 2
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORVANE_BENCH=ON -DMORVANE_TESTS=OFF \
  >/dev/null || exit 2
cmake --build "$build" -j"${BENCH_JOBS:-$(nproc)}" --target kravmsgs kravchek morvane-demo morvane-boardgen \
  throughput_bench >/dev/null || exit 2
build=$(cd "$build" && pwd)

cc -O2 -o "$build/bench/board_reader" "$here/board_reader.c" || exit 2
PYTHONDONTWRITEBYTECODE=1 exec python3 "$here/measure.py" "$build" "$tree"
