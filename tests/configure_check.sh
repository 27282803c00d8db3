#!/usr/bin/env bash
# Configures the tree as a sysop and a door's project would, with the test
# tools out of reach (find_package(GTest) and pkg-config refused), so that
# configuring needs none of them unless the tests are built.
#
#   tests/configure_check.sh SOURCE-FOLDER
#
# 1. The tree on its own with -DMORVANE_TESTS=OFF: the library and the
#    programs only.
# 2. A door's project that takes the tree in with add_subdirectory() and
#    links Morvane::toolkit: the tests are off by default there (they are on
#    by default only when Morvane is the top-level project).
set -euo pipefail
source=$(cd "${1:?usage: configure_check.sh SOURCE-FOLDER}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvane-configure-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
no_test_tools=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON)

fail() {
  echo "configure_check: $*" >&2
  exit 1
}

cmake -S "$source" -B "$scratch/alone" -DMORVANE_TESTS=OFF "${no_test_tools[@]}" \
  >"$scratch/alone.log" 2>&1 || fail "the tree with MORVANE_TESTS=OFF: $(cat "$scratch/alone.log")"

mkdir "$scratch/door"
cat >"$scratch/door/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.21)
project(SomeDoor LANGUAGES CXX)
add_subdirectory("$source" morvane)
add_executable(some-door door.cpp)
target_link_libraries(some-door PRIVATE Morvane::toolkit)
CMAKE
echo 'int main() {}' >"$scratch/door/door.cpp"
cmake -S "$scratch/door" -B "$scratch/door/build" "${no_test_tools[@]}" \
  >"$scratch/door.log" 2>&1 || fail "a door's project around the tree: $(cat "$scratch/door.log")"
grep -q '^MORVANE_TESTS:BOOL=OFF$' "$scratch/door/build/CMakeCache.txt" ||
  fail "the tests are not off by default in a door's project"
echo "configure_check: configured without the test tools, alone and in a door's project"
