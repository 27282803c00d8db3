#!/usr/bin/env bash
# Checks how a gate finds its checker (scripts/checker.sh) on a PATH of
# stand-ins: the version-14 one is used, by its versioned name first; a
# missing one, or one of another version, is skipped (exit code 77) with the
# line that installs it, and fails the gate under CI.
#
#   tests/gates_check.sh SOURCE-FOLDER
set -euo pipefail
root=${1:?usage: gates_check.sh SOURCE-FOLDER}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvane-gates-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0

# A stand-in checker NAME that says it is of VERSION.
stand_in() {  # stand_in FOLDER NAME VERSION
  mkdir -p "$1"
  printf '#!/bin/sh\necho "Debian %s version %s.0.6"\n' "$2" "$3" >"$1/$2"
  chmod +x "$1/$2"
}
stand_in "$scratch/other" clang-probe 15
stand_in "$scratch/both" clang-probe 15
stand_in "$scratch/both" clang-probe-14 14
stand_in "$scratch/plain" clang-probe 14
mkdir -p "$scratch/none"

# folder, CI, expected exit code, expected checker or words of the message
cases=(
  "none||77|skipped, clang-probe is not installed (as root, apt-get install -y clang-probe-14"
  "other||77|skipped, clang-probe is version 15, not 14"
  "other|false|77|skipped, clang-probe is version 15"
  "none|true|1|clang-probe is not installed; install version 14 (as root: apt-get install -y clang-probe-14)"
  "other|true|1|clang-probe is version 15, not 14"
  "both|true|0|clang-probe-14"
  "plain||0|clang-probe"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r folder ci code expected <<<"$entry"
  found=0
  said=$(PATH="$scratch/$folder:/usr/bin:/bin" CI=$ci bash -c \
    '. "$1/scripts/checker.sh"; use_checker probe clang-probe; echo "$checker"' _ "$root" 2>&1) ||
    found=$?
  if [ "$found" != "$code" ] || [[ $said != *"$expected"* ]]; then
    echo "with $folder, CI=$ci: exit code $found and \"$said\"; expected $code and \"$expected\""
    status=1
  fi
done
[ "$status" = 0 ] && echo "gates_check: each checker found, skipped or failing as it should"
exit "$status"
