#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any named on
# the command line (./test.sh --valgrind adds valgrind), or, when not run as
# root, prints the one line that installs them.
set -euo pipefail
packages=(g++ cmake make ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
