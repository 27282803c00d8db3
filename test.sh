#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer; then, where clang is
# installed, builds the libFuzzer targets (build-fuzz) and runs each for a
# few seconds.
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

echo "== build-fuzz"
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if ! command -v clang++ >/dev/null; then
  echo "build-fuzz: skipped, clang++ is not installed"
elif ! echo "$probe" | clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null 2>/dev/null; then
  echo "build-fuzz: skipped, clang++ cannot build libFuzzer targets here"
else
  CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANE_FUZZ=ON -DMORVANE_TESTS=OFF >/dev/null
  cmake --build "$here/build-fuzz" -j"$jobs" --target fuzzers
  "$here/scripts/fuzz.sh" "$here/build-fuzz" 5
fi
