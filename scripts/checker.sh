# shellcheck shell=bash
# Sourced by scripts/format.sh and scripts/tidy.sh: finds the version of
# clang-format or clang-tidy the tree is kept to, 14 (Debian 12's), since
# what they report differs between major versions.
#
#   use_checker GATE NAME [--needed]
#       sets checker to NAME-14, else to NAME when that is version 14
#
# Without it the gate says why and how to install it, and the script ends:
# with exit code 1 under CI (CI set and not "false" or "0", as .ci/run
# sets it), so that a machine without it never passes a check it did not
# make, and for --needed; elsewhere with exit code 77, which ./test.sh
# counts as skipped.

under_ci() {
  [ -n "${CI:-}" ] && [ "$CI" != false ] && [ "$CI" != 0 ]
}

use_checker() {
  local gate=$1 name=$2 needed=${3-} candidate version="" why
  for candidate in "$name-14" "$name"; do
    command -v "$candidate" >/dev/null || continue
    version=$("$candidate" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p' | head -1)
    if [ "$version" = 14 ]; then
      checker=$candidate
      return 0
    fi
  done
  why="$name is not installed"
  [ -n "$version" ] && why="$name is version $version, not 14, the version the tree is kept to"
  if under_ci || [ "$needed" = --needed ]; then
    echo "$gate: $why; install version 14 (as root: apt-get install -y $name-14)" >&2
    exit 1
  fi
  echo "$gate: skipped, $why (as root, apt-get install -y $name-14 installs it)"
  exit 77
}
