#!/usr/bin/env bash
# Installs the build as a sysop would and runs the programs from there.
#
#   tests/install_check.sh prefix BUILD-FOLDER
#       a clean "cmake --install" into a scratch prefix
#   tests/install_check.sh package BUILD-FOLDER
#       "cpack -G DEB", the package's fields and contents, and the programs
#       run from its unpacked tree; exit code 77 (skipped) without dpkg-deb
#
# Either way the tree must hold exactly the programs, their man pages, the
# sample boards, the batch file and the board recipes; every program answers
# --version from there, the busy door runs on a copy of the installed sample
# board, and the installed batch file sets and clears a flag with the
# installed kravchek.
set -euo pipefail
mode=${1:?usage: install_check.sh prefix|package BUILD-FOLDER}
build=${2:?usage: install_check.sh prefix|package BUILD-FOLDER}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvane-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "install_check: $*" >&2
  exit 1
}

case "$mode" in
  prefix)
    root=$scratch/prefix
    cmake --install "$build" --prefix "$root" >/dev/null
    ;;
  package)
    command -v dpkg-deb >/dev/null || { echo "skipped: dpkg-deb is not installed"; exit 77; }
    (cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
    debs=("$scratch"/package/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
    version=$(sed -n 's/.*kMorvaneVersion = "\(.*\)";/\1/p' "$(dirname "$0")/../platform/version.h")
    [ "$(dpkg-deb --field "${debs[0]}" Package)" = morvane ] || fail "package name"
    [ "$(dpkg-deb --field "${debs[0]}" Version)" = "$version" ] || fail "package version"
    dpkg-deb --extract "${debs[0]}" "$scratch/unpacked"
    root=$scratch/unpacked/usr
    ;;
  *) fail "unknown mode $mode" ;;
esac

expected="bin/kravchek
bin/kravmsgs
bin/morvane-demo
bin/morvane-dropfile
bin/morvane-watch
share/man/man1/kravchek.1
share/man/man1/kravmsgs.1
share/man/man1/morvane-demo.1
share/man/man1/morvane-dropfile.1
share/man/man1/morvane-watch.1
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
share/morvane/demo/board/BULL1.TXT
share/morvane/demo/board/BULL2.TXT
share/morvane/demo/board/BULL2G.TXT
share/morvane/demo/board/DEMO.CFG
share/morvane/demo/board/PCBOARD.DAT
share/morvane/demo/board/PCBOARD.SYS
share/morvane/demo/board/USERS
share/morvane/krav-door.sh"
installed=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$installed") || true)"

# Every program answers --version, and its man page is found by man.
for program in kravmsgs kravchek morvane-dropfile morvane-demo morvane-watch; do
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
