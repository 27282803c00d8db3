#!/usr/bin/env bash
# Installs the build as a sysop and a door author would and runs the
# programs from there.
#
#   tests/install_check.sh prefix BUILD-FOLDER
#       a clean "cmake --install" into a scratch prefix
#   tests/install_check.sh package BUILD-FOLDER
#       "cpack -G DEB": the two packages' fields and contents (dpkg-deb -c),
#       and the programs run from the unpacked tree; exit code 77 (skipped)
#       without dpkg-deb
#   tests/install_check.sh lintian BUILD-FOLDER
#       the two packages checked by lintian, failing on any error or
#       warning; exit code 77 (skipped) without dpkg-deb or lintian
#
# The runtime part (the package morvane) must hold exactly the programs,
# their man pages and morvane(7) (compressed), the sample boards, the batch
# file, the board recipes, the licence as the copyright file and the
# changelog, and, for programs linked whole, lintian's note on them; the
# development part (morvane-dev) exactly the door author's headers, the
# libraries, the CMake package, the pkg-config files, morvane-door(3), the
# guide, the door template, the copyright file and the changelog. The
# changelog is CHANGELOG.md in Debian's format. Every program answers
# --version from there, man -k finds every page by the word Morvane, the
# busy door runs on a copy of the installed sample board, and the installed
# batch file sets and clears a flag with the installed kravchek.
set -euo pipefail
mode=${1:?usage: install_check.sh prefix|package|lintian BUILD-FOLDER}
build=${2:?usage: install_check.sh prefix|package|lintian BUILD-FOLDER}
source=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvane-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "install_check: $*" >&2
  exit 1
}

# The libraries' folder, as the build installs them (lib/ and the multiarch
# name where the tool chain has one).
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$libdir" ] || fail "no CMAKE_INSTALL_LIBDIR in $build/CMakeCache.txt"
# Programs linked whole (no program interpreter) come with lintian's note
# that they are no shared libraries.
override=
if ! readelf -lW "$build/kravmsgs" 2>/dev/null | grep -q 'INTERP'; then
  override=share/lintian/overrides/morvane
fi

runtime="bin/kravchek
bin/kravmsgs
bin/morvane-demo
bin/morvane-dropfile
bin/morvane-watch
share/doc/morvane/changelog.gz
share/doc/morvane/copyright
share/man/man1/kravchek.1.gz
share/man/man1/kravmsgs.1.gz
share/man/man1/morvane-demo.1.gz
share/man/man1/morvane-dropfile.1.gz
share/man/man1/morvane-watch.1.gz
share/man/man7/morvane.7.gz
$override
share/morvane/board/KRAVMSGS.CFG
share/morvane/board/PCBOARD.DAT
share/morvane/board/PCBOARD.SYS
share/morvane/board/USERS
share/morvane/boards/launch.sh
share/morvane/boards/pty-node.sh
share/morvane/boards/stdio.sh
share/morvane/boards/telnet-socket-decoded.sh
share/morvane/boards/telnet-socket.sh
share/morvane/boards/xinetd.sh
share/morvane/DOOR32.SYS
share/morvane/demo/board/BULL1.TXT
share/morvane/demo/board/BULL2.TXT
share/morvane/demo/board/BULL2G.TXT
share/morvane/demo/board/DEMO.CFG
share/morvane/demo/board/PCBOARD.DAT
share/morvane/demo/board/PCBOARD.SYS
share/morvane/demo/board/USERS
share/morvane/krav-door.sh"
development="bin/morvane-boardgen
include/morvane/door.h
$(printf 'include/morvane/platform/%s.h\n' bytes clock console/console \
  event_wait failure files/files keyboard/keyboard lines/line machine \
  process/process shared_flag process/shell speaker version console/video watch/watch)
$(printf 'include/morvane/prim/%s.h\n' date highlight keys screen system text)
$(printf 'include/morvane/testing/%s.h\n' board caller_screen door_rig fake_clock fake_files \
  fake_keyboard fake_line fake_machine fake_process fake_shared_flag fake_shell fake_speaker \
  fake_wait fake_watch screen_reader)
$(printf 'include/morvane/toolkit/%s.h\n' caller carrier char_in chat clock closing colours \
  date_check door_files door_interface door_main_linux exit failure_trap input labels music name_split output prompt \
  session session_values startup sysop_keys text_display time_limits wait)
include/morvane/tools/board_writer.h
$(printf "$libdir/libmorvane_%s.a\\n" platform prim testing toolkit tools)
$libdir/cmake/Morvane/MorvaneConfig.cmake
$libdir/cmake/Morvane/MorvaneConfigVersion.cmake
$libdir/cmake/Morvane/MorvaneTargets.cmake
$libdir/cmake/Morvane/MorvaneTargets-CONFIG.cmake
$libdir/pkgconfig/morvane-testing.pc
$libdir/pkgconfig/morvane.pc
share/man/man3/morvane-door.3.gz
share/doc/morvane-dev/changelog.gz
share/doc/morvane-dev/copyright
$(cd "$source" && printf 'share/doc/morvane-dev/%s\n' examples/hello-door/*)
share/doc/morvane-dev/writing-a-door.md
share/man/man1/morvane-boardgen.1.gz"

# The files of a tree, one a line, sorted; the targets' file for the build
# type is named for it, written CONFIG here.
files_of() {
  sed -E 's|^\./||; s|(MorvaneTargets-)[a-z]+(\.cmake)$|\1CONFIG\2|' | LC_ALL=C sort
}
sorted() { printf '%s\n' "$@" | grep -v '^$' | LC_ALL=C sort; }
same_files() {  # what, expected, found
  [ "$2" = "$3" ] || fail "$1 differ:
$(diff <(echo "$2") <(echo "$3") || true)"
}

case "$mode" in
  prefix)
    root=$scratch/prefix
    cmake --install "$build" --prefix "$root" >/dev/null
    same_files "installed files" "$(sorted "$runtime" "$development")" \
      "$(cd "$root" && find . -type f | files_of)"
    ;;
  package | lintian)
    command -v dpkg-deb >/dev/null || { echo "skipped: dpkg-deb is not installed"; exit 77; }
    if [ "$mode" = lintian ] && ! command -v lintian >/dev/null; then
      echo "skipped: lintian is not installed"
      exit 77
    fi
    (cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
      fail "cpack failed: $(cat "$scratch/cpack.log")"
    if [ "$mode" = lintian ]; then
      # Run as root it says that it should not be: that line is left out.
      if ! lintian --fail-on error,warning --tag-display-limit 0 "$scratch"/package/*.deb \
        >"$scratch/lintian.log" 2>&1; then
        grep -v 'running with root privileges' "$scratch/lintian.log" >&2
        fail "lintian found errors or warnings in the packages"
      fi
      echo "install_check: lintian: no error and no warning in $(cd "$scratch/package" && echo *.deb)"
      exit 0
    fi
    version=$(sed -n 's/.*kMorvaneVersion = "\(.*\)";/\1/p' "$source/morvane/platform/version.h")
    for package in morvane morvane-dev; do
      deb=$scratch/package/${package}_${version}_$(dpkg --print-architecture).deb
      [ -f "$deb" ] || fail "cpack made no $deb: $(ls "$scratch/package")"
      [ "$(dpkg-deb --field "$deb" Package)" = "$package" ] || fail "$deb: package name"
      [ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "$deb: package version"
      listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/|./|' | files_of)
      if [ "$package" = morvane ]; then expected=$runtime; else expected=$development; fi
      same_files "the files of $package" "$(sorted "$expected")" "$listed"
      dpkg-deb --extract "$deb" "$scratch/unpacked"
    done
    # The runtime of its own release first; then, for morvane-boardgen, the
    # shared libraries it is linked with, as dpkg-shlibdeps finds them.
    depends=$(dpkg-deb --field "$scratch/package/morvane-dev_${version}_"*.deb Depends)
    case $depends in
      "morvane (= $version)" | "morvane (= $version), "*) ;;
      *) fail "morvane-dev depends on: $depends" ;;
    esac
    maintainer=$(dpkg-deb --field "$scratch/package/morvane_${version}_"*.deb Maintainer)
    expected=$(sed -n 's/^MORVANE_MAINTAINER:[A-Z]*=//p' "$build/CMakeCache.txt")
    [ "$maintainer" = "$expected" ] || fail "the package's maintainer is \"$maintainer\", not \"$expected\""
    root=$scratch/unpacked/usr
    ;;
  *) fail "unknown mode $mode" ;;
esac

# The licence is each part's copyright file. The changelog is CHANGELOG.md
# in Debian's format: an entry for each release, its items the same words,
# signed by the maintainer. The man pages are compressed and read back whole.
version=$(sed -n 's/.*kMorvaneVersion = "\(.*\)";/\1/p' "$source/morvane/platform/version.h")
maintainer=$(sed -n 's/^MORVANE_MAINTAINER:[A-Z]*=//p' "$build/CMakeCache.txt")
words() { tr -d '`' | tr -s ' \n' '\n\n' | grep -v '^$'; }
items=$(sed -n '/^## /,$p' "$source/CHANGELOG.md" | grep -v '^## ' | sed 's/^- //' | words)
for doc in share/doc/morvane share/doc/morvane-dev; do
  cmp -s "$root/$doc/copyright" "$source/LICENSE" || fail "$doc/copyright is not the licence"
  changelog=$(gzip -dc "$root/$doc/changelog.gz")
  [ "$(echo "$changelog" | head -1)" = "morvane ($version) unstable; urgency=medium" ] ||
    fail "$doc/changelog.gz begins: $(echo "$changelog" | head -1)"
  echo "$changelog" | grep -qE "^ -- $maintainer  [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} " ||
    fail "$doc/changelog.gz: no entry signed by $maintainer with a date"
  [ "$(echo "$changelog" | grep -vE '^(morvane \(| -- )' | sed 's/^  \* //' | words)" = "$items" ] ||
    fail "$doc/changelog.gz does not hold the items of CHANGELOG.md"
  if command -v dpkg-parsechangelog >/dev/null; then
    parsed=$(echo "$changelog" | dpkg-parsechangelog -l - -S Version) ||
      fail "$doc/changelog.gz: dpkg-parsechangelog cannot read it"
    [ "$parsed" = "$version" ] || fail "$doc/changelog.gz: version $parsed"
  fi
done
for page in "$source"/man/*.[1-8]; do
  installed=share/man/man${page##*.}/$(basename "$page").gz
  gzip -dc "$root/$installed" | cmp -s - "$page" || fail "$installed is not $page"
done

# man -k finds every page by the word Morvane (where man-db is installed):
# its index made for the installed pages alone.
if command -v mandb >/dev/null && command -v apropos >/dev/null; then
  mandb -q "$root/share/man" >/dev/null 2>&1 || fail "mandb cannot index $root/share/man"
  found=$(MANPATH=$root/share/man man -k morvane | sed 's/ .*//' | LC_ALL=C sort)
  pages=$(cd "$source/man" && ls | sed 's/\.[1-8]$//' | LC_ALL=C sort)
  [ "$found" = "$pages" ] || fail "man -k morvane finds:
$found
rather than every page:
$pages"
fi

# The pkg-config files name the headers and libraries of the tree they are in.
if command -v pkg-config >/dev/null; then
  flags=$(PKG_CONFIG_PATH=$root/$libdir/pkgconfig pkg-config --cflags --libs morvane-testing)
  include=$(echo "$flags" | grep -oE -- '-I[^ ]+' | head -1)
  [ -f "${include#-I}/morvane/door.h" ] || fail "pkg-config's include folder: $flags"
fi

# Every program answers --version, and its man page is found by man.
for program in kravmsgs kravchek morvane-dropfile morvane-demo morvane-watch morvane-boardgen; do
  [ -x "$root/bin/$program" ] || fail "$program is not executable"
  answer=$("$root/bin/$program" --version) || fail "$program --version failed"
  [ "${answer%% *}" = "$program" ] || fail "$program --version: $answer"
  if command -v man >/dev/null; then
    MANPATH=$root/share/man man -w "$program" >/dev/null || fail "no man page for $program"
  fi
done

# The busy door on a copy of the installed sample board, for its local caller.
cp -r "$root/share/morvane/board" "$scratch/node"
(cd "$scratch/node" && "$root/bin/kravmsgs" KRAVMSGS.CFG </dev/null >"$scratch/door.out" \
  2>"$scratch/door.err") || fail "kravmsgs on the installed sample board: exit code $?"
[ -s "$scratch/door.err" ] && fail "kravmsgs wrote to standard error: $(cat "$scratch/door.err")"

# The installed batch file and kravchek, on a flag of this run's own.
export MORVANE_FLAG=$scratch/flag/KRAVFLAG.DAT
mkdir "$scratch/flag"
flag_state() { "$root/bin/kravchek" DISPLAY | tr -d '\033' | grep -o 'O[ NF]*!'; }
PATH=$root/bin:$PATH KRAV_DOOR=true sh "$root/share/morvane/krav-door.sh" >/dev/null ||
  fail "krav-door.sh with the flag off: exit code $?"
[ "$(flag_state)" = "O F F !" ] || fail "the flag is not off after krav-door.sh"
"$root/bin/kravchek" FLAGON >/dev/null || fail "FLAGON on a clear flag"
if "$root/bin/kravchek" FLAGON >/dev/null; then fail "a second FLAGON succeeded"; fi
[ "$(flag_state)" = "O N !" ] || fail "the flag is not on after FLAGON"
echo "install_check: $mode: the installed programs run"
