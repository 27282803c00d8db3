#!/usr/bin/env bash
# Builds the door template as a door author does: the build installed into
# a scratch prefix, a copy of examples/hello-door built against that prefix
# outside the tree, and its unit test run.
#
#   tests/template_build.sh cmake|pkg-config|prefix BUILD-FOLDER SCRATCH
#
# "cmake": the template's own CMakeLists.txt, which finds the toolkit with
# find_package(Morvane), configured with CMAKE_PREFIX_PATH naming the prefix
# and built, and its test run by ctest. "pkg-config": one compiler command
# for the door and one for its test, with the flags pkg-config gives for
# morvane and morvane-testing. Either way the door is SCRATCH/door/hello-door.
# "prefix": only the prefix, SCRATCH/prefix, and the template's copy,
# SCRATCH/hello-door, for a test that builds it its own way.
# CXX names the compiler (default c++); CXXFLAGS and LDFLAGS are added to
# every compile and link (the sanitizers' flags, when the toolkit was built
# with them). Exit code 77 (skipped) where pkg-config is not installed.
set -euo pipefail
mode=${1:?usage: template_build.sh cmake|pkg-config|prefix BUILD-FOLDER SCRATCH}
build=${2:?usage: template_build.sh cmake|pkg-config|prefix BUILD-FOLDER SCRATCH}
scratch=${3:?usage: template_build.sh cmake|pkg-config|prefix BUILD-FOLDER SCRATCH}
source=$(cd "$(dirname "$0")/.." && pwd)
compiler=${CXX:-c++}
prefix=$scratch/prefix
door=$scratch/door
# The libraries' folder under the prefix, as the build installs them.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")

fail() {
  echo "template_build: $*" >&2
  exit 1
}

if [ "$mode" = pkg-config ] && ! command -v pkg-config >/dev/null; then
  echo "skipped: pkg-config is not installed"
  exit 77
fi
cmake --install "$build" --prefix "$prefix" >/dev/null
# The template as a door author has it: a folder of its own, away from the tree.
cp -r "$source/examples/hello-door" "$scratch/hello-door"
case "$mode" in
  prefix) exit 0 ;;
  cmake)
    cmake -S "$scratch/hello-door" -B "$door" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_COMPILER="$compiler" >"$scratch/configure.log" ||
      fail "configuring the template failed: $(cat "$scratch/configure.log")"
    found=$(sed -n 's/^Morvane_DIR:PATH=//p' "$door/CMakeCache.txt")
    [ "$found" = "$prefix/$libdir/cmake/Morvane" ] || fail "find_package found Morvane in $found"
    cmake --build "$door" -j 4 >"$scratch/build.log" ||
      fail "building the template failed: $(cat "$scratch/build.log")"
    (cd "$door" && ctest --output-on-failure) || fail "the template's unit test failed"
    ;;
  pkg-config)
    export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
    mkdir "$door"
    cd "$scratch/hello-door"
    # shellcheck disable=SC2046,SC2086  # the flags are words
    "$compiler" ${CXXFLAGS:-} -o "$door/hello-door" hello.cpp main.cpp \
      $(pkg-config --cflags --libs morvane) ${LDFLAGS:-} || fail "building the door failed"
    # shellcheck disable=SC2046,SC2086
    "$compiler" ${CXXFLAGS:-} -o "$door/hello_test" hello.cpp hello_test.cpp \
      $(pkg-config --cflags --libs morvane-testing) ${LDFLAGS:-} || fail "building its test failed"
    (cd "$door" && ./hello_test) || fail "the template's unit test failed"
    ;;
  *) fail "unknown mode $mode" ;;
esac
[ -x "$door/hello-door" ] || fail "no door built: $door/hello-door"
echo "template_build: $mode: built $door/hello-door, its unit test passed"
