#!/usr/bin/env bash
# Builds a door template as a door author does: the build installed into a
# scratch prefix, a copy of the template (examples/TEMPLATE: hello-door, the
# door in C++, by default, or hello-c-door, the door in C) built against
# that prefix outside the tree, and its unit test run.
#
#   tests/template_build.sh cmake|pkg-config|prefix BUILD-FOLDER SCRATCH [TEMPLATE]
#
# "cmake": the template's own CMakeLists.txt, which finds the toolkit with
# find_package(Morvane), configured with CMAKE_PREFIX_PATH naming the prefix
# and built, and its test run by ctest. "pkg-config": a compiler command for
# the door and for its test, with the flags pkg-config gives for morvane (or
# morvane-c, the C door compiled as C11 with warnings as errors, by cc
# alone) and morvane-testing. Either way the door is SCRATCH/door/TEMPLATE.
# "prefix": only the prefix, SCRATCH/prefix, and the template's copy,
# SCRATCH/TEMPLATE, for a test that builds it its own way.
# CXX and CC name the compilers (default c++ and cc); CXXFLAGS, CFLAGS and
# LDFLAGS are added to every compile and link (the sanitizers' flags, when
# the toolkit was built with them). Exit code 77 (skipped) where pkg-config
# is not installed.
set -euo pipefail
usage="usage: template_build.sh cmake|pkg-config|prefix BUILD-FOLDER SCRATCH [TEMPLATE]"
mode=${1:?$usage}
build=${2:?$usage}
scratch=${3:?$usage}
template=${4:-hello-door}
source=$(cd "$(dirname "$0")/.." && pwd)
compiler=${CXX:-c++}
c_compiler=${CC:-cc}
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
[ -d "$source/examples/$template" ] || fail "no template examples/$template"
cp -r "$source/examples/$template" "$scratch/$template"
case "$mode" in
  prefix) exit 0 ;;
  cmake)
    cmake -S "$scratch/$template" -B "$door" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_C_COMPILER="$c_compiler" \
      >"$scratch/configure.log" ||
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
    cd "$scratch/$template"
    if [ "$template" = hello-c-door ]; then
      # shellcheck disable=SC2046,SC2086  # the flags are words
      "$c_compiler" -std=c11 -Wall -Wextra -pedantic -Werror ${CFLAGS:-} -o "$door/$template" \
        hello.c main.c $(pkg-config --cflags --libs morvane-c) ${LDFLAGS:-} ||
        fail "building the door failed"
      # shellcheck disable=SC2046,SC2086
      "$c_compiler" -std=c11 ${CFLAGS:-} -c -o "$door/hello.o" hello.c \
        $(pkg-config --cflags morvane-c) || fail "building its test failed"
      # shellcheck disable=SC2046,SC2086
      "$compiler" ${CXXFLAGS:-} -o "$door/hello_test" "$door/hello.o" hello_test.cpp \
        $(pkg-config --cflags --libs morvane-testing) ${LDFLAGS:-} || fail "building its test failed"
    else
      # shellcheck disable=SC2046,SC2086  # the flags are words
      "$compiler" ${CXXFLAGS:-} -o "$door/$template" hello.cpp main.cpp \
        $(pkg-config --cflags --libs morvane) ${LDFLAGS:-} || fail "building the door failed"
      # shellcheck disable=SC2046,SC2086
      "$compiler" ${CXXFLAGS:-} -o "$door/hello_test" hello.cpp hello_test.cpp \
        $(pkg-config --cflags --libs morvane-testing) ${LDFLAGS:-} || fail "building its test failed"
    fi
    (cd "$door" && ./hello_test) || fail "the template's unit test failed"
    ;;
  *) fail "unknown mode $mode" ;;
esac
[ -x "$door/$template" ] || fail "no door built: $door/$template"
echo "template_build: $mode: built $door/$template, its unit test passed"
