#!/usr/bin/env bash
# Installs the Debian packages a task needs, and any named after it
# (./test.sh --valgrind adds valgrind), or, when not run as root, prints the
# one line that installs them:
#
#   scripts/deps.sh build   building and running the programs (./run.sh)
#   scripts/deps.sh test    that and the tests (./test.sh): the test
#                           libraries, and the checkers the gates and tests
#                           run where they are installed
#   scripts/deps.sh bench   building and the benchmarks (bench/run.sh)
#
# The checkers (clang-format 14 and clang-tidy 14, the versions the tree is
# kept to; lintian; man-db) are installed as root where the distribution has
# them; without them each gate or test says what it skipped (and under CI
# the gates fail), so a missing one never stops the rest.
set -euo pipefail
task=${1:?usage: $0 build|test|bench [PACKAGE]...}
shift
required=(g++ cmake make ninja-build)
wanted=()
case "$task" in
  build) ;;
  test)
    required+=(pkg-config libgtest-dev libgmock-dev libvterm-dev)
    wanted+=(clang-format-14 clang-tidy-14 lintian man-db)
    ;;
  bench) required+=(libbenchmark-dev) ;;
  *) echo "usage: $0 build|test|bench [PACKAGE]..." >&2; exit 2 ;;
esac
required+=("$@")

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${required[@]}")
mapfile -t missing_wanted < <(missing_of "${wanted[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_wanted[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing_wanted[@]} -gt 0 ]; then
    echo "Not installed, so the checks they make are skipped. Run:"
    echo "  sudo apt-get install -y ${missing_wanted[*]}"
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# Of the checkers, those the distribution has.
available=()
for p in "${missing_wanted[@]}"; do
  if apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    available+=("$p")
  else
    echo "Not in this distribution, so the checks it makes are skipped: $p"
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# A checker that fails to install is skipped like a missing one, with its
# gate saying so, rather than stopping the build.
if [ ${#available[@]} -gt 0 ]; then
  echo "Installing: ${available[*]}"
  apt-get install -y -qq "${available[@]}" >/dev/null ||
    echo "Could not install ${available[*]}: the checks they make are skipped"
fi
