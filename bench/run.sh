#!/usr/bin/env bash
# Measures every performance figure of the system in one run and prints each
# beside its target and beside a reference measured in the same run, never a
# figure from elsewhere:
#
#   bench/run.sh [BUILD-FOLDER]        (default: build-bench in the tree)
#
# It builds what it needs first (Release, -DMORVANE_BENCH=ON; BENCH_JOBS
# build jobs, all CPUs when unset) in BUILD-FOLDER, compiles the bench's own
# reference program bench/board_reader.c with cc, then measures
# (bench/measure.py and its modules), on this machine and in this run:
#
#   1. the CPU share of whole busy-door runs (kravmsgs on a copy of a
#      generated board, a remote caller on COM1, which is a pseudo-terminal
#      standing in for the modem): CPU time from wait4() over wall time,
#      caller quiet or typing 1,000 bytes a second throughout, the sysop's
#      side a pseudo-terminal of its own or nothing (headless); beside each
#      run, the bench's reader (below) on a line of its own, typed to alike,
#      reading each key and writing nothing back, as the busy door echoes
#      nothing (it takes the typing in at its wakes, not a key at a time);
#   2. the example door (morvane-demo on a copy of examples/demo/board, the
#      caller local, the status rows shown on the sysop's pseudo-terminal)
#      waiting at its menu for 150 seconds: wake-ups a minute (the times it
#      ran on a CPU, the third field of /proc/PID/schedstat), its share of a
#      core (the first field) and its peak memory (VmHWM), beside the bench's
#      board reader blocked in read() over the same window;
#   3. start-up: from just before exec to the first byte read on the
#      caller's pseudo-terminal, for kravmsgs (sysop's side headless) and for
#      /bin/echo writing to a pseudo-terminal, runs taken in turn;
#   4. kravchek DISPLAY against /bin/true, exec to exit, taken in turn (on a
#      tracking flag of the benchmark's own, removed at the end);
#   5. at the example door's word prompt, the caller remote on COM1, the
#      sysop's side headless: its CPU while a caller types 1,000 bytes a
#      second, against cat typed to alike at the same moments (cat echoes
#      each key alone; the door sends its colour with it), in five rounds of
#      4 seconds, each with a door and a cat of its own: the median round;
#      key to echo, 300 keys to the door and to cat in turn (medians); a
#      flood of 1 MiB and an Enter, the time until the door answers the
#      Enter, against cat's time to write it all back;
#   6. a 1 MiB bulletin (the example door's bulletin 1 replaced) through the
#      text display, Enter pressed as soon as each page prompt comes, headless
#      and with the sysop's terminal: milliseconds a page, against cat of the
#      file onto a pseudo-terminal (its time over the file's pages); after 60
#      seconds of paging, "E" at the next prompt ends the display, so a slow
#      display costs the run at most a minute or so;
#   7. 1 MiB of 80-column lines written by OUT_PUT line by line (the bench
#      door program output_door), read as fast as it comes, headless and with
#      the sysop's terminal: the file's size over the time from exec to its
#      last line read, against cat writing the same file (medians of 3);
#   8. five hundred busy doors on five hundred pseudo-terminals started at
#      once: exit codes, each caller's stream against a lone run's, the
#      slowest wall time against a lone run started at the same point of the
#      clock second, and the peak resident memory (VmHWM) of each. A door
#      whose memory could not be read (it ended before this script read
#      /proc, as can happen on a loaded machine) is named with the reason,
#      and the round is tried again, three tries in all, before it counts as
#      a miss;
#   9. the peak memory (VmHWM) of the busy door's lone runs against the
#      board reader's (it reads the configuration file, PCBOARD.SYS,
#      PCBOARD.DAT and USERS whole and waits);
#  10. the throughput of the console's ANSI driver, HIGH_LIGHT and the other
#      paths every byte takes (bench/throughput_bench, Google Benchmark):
#      time per run and bytes per second, so that a fall shows; these have
#      no target.
#
# Times are medians of repeated runs; ratios are of figures measured in the
# same run, side by side or in turn, so a busy machine slows both sides
# alike. Where a figure and its reference are typed to at the same moments,
# the one written first takes turns key by key (the first written pays
# more), and so do the door and cat in the key-to-echo pairs. A whole run takes about 6 to 8 minutes (the 150-second idle window,
# the five hundred doors and, while the text display is slow, the paging
# make most of it; at most about 9); the table says how long this one took.
# BENCH_ONLY=cpu,idle,... measures only those parts (bench/measure.py names
# them); BENCH_QUICK=1 takes a rough look with fewer and shorter runs. The
# five hundred doors need that many pseudo-terminals; where the system gives
# fewer, the count is lowered and a note says so.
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
"$tree/scripts/deps.sh" bench || exit 2
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORVANE_BENCH=ON -DMORVANE_TESTS=OFF \
  >/dev/null || exit 2
targets=(kravmsgs kravchek morvane-demo morvane-boardgen throughput_bench)
[ -f "$here/output_door.cpp" ] && targets+=(output_door)
# The build's output is kept in its folder and shown only when it fails.
if ! cmake --build "$build" -j"${BENCH_JOBS:-$(nproc)}" --target "${targets[@]}" \
  >"$build/bench-build.log" 2>&1; then
  cat "$build/bench-build.log" >&2
  exit 2
fi
build=$(cd "$build" && pwd)

mkdir -p "$build/bench"
cc -O2 -o "$build/bench/board_reader" "$here/board_reader.c" || exit 2
PYTHONDONTWRITEBYTECODE=1 exec python3 "$here/measure.py" "$build" "$tree"
