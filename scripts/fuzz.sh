#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build side by side, each for the
# given number of seconds (default 5), on a scratch copy of its seed corpus
# fuzz/corpus/<name>/, so the tree is never written. Prints one line per
# fuzzer; an input that crashes one, trips a sanitizer, leaks or hangs is kept
# in <build>/fuzz-findings/ and the script fails with the fuzzer's report.
#
#   scripts/fuzz.sh build-fuzz            # a few seconds each (./test.sh)
#   scripts/fuzz.sh build-fuzz 3600       # an hour each
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 <fuzz build folder> [seconds]}" && pwd)
seconds=${2:-5}
findings="$build/fuzz-findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"

names=()
pids=()
for fuzzer in "$build"/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer")
  cp -r "$here/fuzz/corpus/$name" "$scratch/$name"
  # -timeout: one input that takes this long is a hang, and a finding.
  (cd "$scratch" && exec "$fuzzer" -max_total_time="$seconds" -timeout=20 \
     -artifact_prefix="$findings/$name-" "$scratch/$name" >"$scratch/$name.log" 2>&1) &
  names+=("$name")
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "$name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$scratch/$name.log" || echo done), no finding"
  else
    failed=1
    echo "$name: FINDING (input kept in $findings/)"
    grep -E -A25 '^==[0-9]+==|^SUMMARY|deadly signal|runtime error|timeout after' "$scratch/$name.log" | head -60
  fi
done
exit "$failed"
