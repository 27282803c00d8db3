#!/usr/bin/env bash
# Configures a build folder of the tree with the given CMake options: with
# Ninja where it is installed (else Unix Makefiles), and through ccache where
# that is installed. A folder configured before with the other generator is
# configured anew, since CMake keeps a folder to the generator it began with.
#
#   scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
#
# The compiler is CMake's choice, or $CXX's on a first configure.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: $0 BUILD-FOLDER [CMAKE-OPTION...]}
shift
generator="Unix Makefiles"
command -v ninja >/dev/null && generator=Ninja
launcher=""
command -v ccache >/dev/null && launcher=ccache
cache="$build/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$cache"; then
  rm -rf "$cache" "$build/CMakeFiles"
fi
exec cmake -S "$here" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" "$@"
