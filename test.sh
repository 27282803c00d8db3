#!/usr/bin/env bash
# Checks that every source is laid out as clang-format lays it out (with
# clang-format 14), builds everything with warnings as errors and runs every
# test: once in a normal build, once with AddressSanitizer and
# UndefinedBehaviorSanitizer; runs clang-tidy 14 over the normal build's
# sources; then, where clang is installed, builds the libFuzzer targets
# (build-fuzz) and runs each for a few seconds. At the end it prints how
# long each phase took, and what it skipped: without clang-format 14 or
# clang-tidy 14 their gate is skipped, and under CI (CI=true, as .ci/run
# sets it) fails, with the line that installs it. As root it installs what
# is missing first (scripts/deps.sh test), the two checkers included.
#
#   ./test.sh              all of the above
#   ./test.sh --valgrind   also runs the unit tests, and the programs the
#                          end-to-end tests start, under valgrind's memcheck
#                          (build-valgrind); any memory error or leak fails
#
# Builds use Ninja where it is installed, and ccache where that is
# (scripts/configure.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
valgrind=0
for argument in "$@"; do
  case "$argument" in
    --valgrind) valgrind=1 ;;
    *) echo "usage: $0 [--valgrind]" >&2; exit 2 ;;
  esac
done
extra_packages=()
[ "$valgrind" = 1 ] && extra_packages+=(valgrind)
"$here/scripts/deps.sh" test "${extra_packages[@]}"
jobs=$(nproc)

# The phases' times, printed at the end, also when a phase fails.
timings=()
run_started=$(date +%s%N)
timed() {  # timed NAME COMMAND...
  local name=$1 started status=0
  shift
  started=$(date +%s%N)
  "$@" || status=$?
  timings+=("$name $((($(date +%s%N) - started) / 1000000))")
  return "$status"
}
# A gate whose checker is missing exits 77, having said why: it is skipped,
# and named again at the end.
skipped=()
gate() {  # gate NAME COMMAND...
  local status=0
  timed "$@" || status=$?
  if [ "$status" = 77 ]; then
    skipped+=("$1")
  elif [ "$status" != 0 ]; then
    exit "$status"
  fi
}
print_timings() {
  local entry
  echo "== phase times"
  timings+=("whole run $((($(date +%s%N) - run_started) / 1000000))")
  for entry in "${timings[@]}"; do
    local ms=${entry##* }
    printf '  %-28s %4d.%d s\n' "${entry% *}" $((ms / 1000)) $((ms % 1000 / 100))
  done
  if [ ${#skipped[@]} -gt 0 ]; then
    echo "== skipped: ${skipped[*]} (the reasons are above)"
  fi
}
trap print_timings EXIT

echo "== format"
gate format "$here/scripts/format.sh" --check

variants=(build build-sanitize)
[ "$valgrind" = 1 ] && variants+=(build-valgrind)
for variant in "${variants[@]}"; do
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=ON -DMORVANE_WERROR=ON)
  ctest_options=()
  # Most tests spend their time waiting on the door's clock (a farewell's
  # dots come a second apart), using a core's worth of the machine in all:
  # twice as many run side by side as there are cores. Under memcheck the
  # programs work many times harder, one test to a core.
  test_jobs=$((2 * jobs))
  case "$variant" in
    build-sanitize) flags+=(-DMORVANE_SANITIZE=ON) ;;
    build-valgrind)
      flags+=(-DMORVANE_MEMCHECK=ON)
      test_jobs=$jobs
      # The races and the runs by the hundred (40 rounds of 50 racing
      # kravchek runs, fifty nodes at once, a hang-up after every prefix of a
      # run's stream, signals all along runs) are the other builds' to test;
      # every path they take is run under memcheck by the other tests.
      # Under memcheck the programs run many times slower, so a test that
      # watches the clock (the farewell's dots) may miss a beat and gets a
      # second try; memory errors fail every try, and the logs are read below.
      ctest_options=(-E '^(KravchekRace|ManyNodes|CarrierDrop|Signals)[./]' --repeat until-pass:2)
      ;;
  esac
  echo "== $variant"
  timed "$variant: configure" "$here/scripts/configure.sh" "$here/$variant" "${flags[@]}" >/dev/null
  timed "$variant: compile" cmake --build "$here/$variant" -j"$jobs"
  if [ "$variant" = build-valgrind ]; then
    rm -f "$here/$variant"/memcheck/*.log
    # Tests run programs as another account too; their logs go here as well.
    chmod 1777 "$here/$variant/memcheck"
  fi
  timed "$variant: tests" ctest --test-dir "$here/$variant" --output-on-failure \
    -j"$test_jobs" "${ctest_options[@]}" </dev/null
  if [ "$variant" = build-valgrind ]; then
    reports=("$here/$variant"/memcheck/*.log)
    found=0
    for report in "${reports[@]}"; do
      [ -s "$report" ] || continue
      # Lines marked --pid-- are valgrind's notes on itself (a system call
      # it does not know, such as pidfd_open, which the program then does
      # without); the errors it finds in a program are marked ==pid==.
      grep -qv '^--[0-9]*--' "$report" || continue
      found=1
      echo "-- $report"
      cat "$report"
    done
    if [ "$found" = 1 ]; then
      echo "memcheck found errors in the programs the end-to-end tests ran" >&2
      exit 1
    fi
  fi
done

echo "== tidy"
gate tidy "$here/scripts/tidy.sh" "$here/build"

echo "== build-fuzz"
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if ! command -v clang++ >/dev/null; then
  echo "build-fuzz: skipped, clang++ is not installed"
  skipped+=(build-fuzz)
elif ! echo "$probe" | clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null 2>/dev/null; then
  echo "build-fuzz: skipped, clang++ cannot build libFuzzer targets here"
  skipped+=(build-fuzz)
else
  timed "build-fuzz: configure" env CXX=clang++ "$here/scripts/configure.sh" "$here/build-fuzz" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON -DMORVANE_TESTS=OFF -DMORVANE_WERROR=ON \
    >/dev/null
  timed "build-fuzz: compile" cmake --build "$here/build-fuzz" -j"$jobs" --target fuzzers
  timed "build-fuzz: run" "$here/scripts/fuzz.sh" "$here/build-fuzz" 5
fi
