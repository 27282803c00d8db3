#!/usr/bin/env bash
# Checks the door author's headers as they are installed.
#
#   tests/public_headers_check.sh alone|documented|namespaces|private|refused BUILD-FOLDER
#
# The development part of BUILD-FOLDER is installed into a scratch prefix.
# "alone": every installed header compiles on its own with only the
# prefix's include folder, so none leans on a header that is not installed
# or on one a door happened to include first, and with the warnings a
# careful door turns on. "documented": every routine
# of the installed headers (a function declared at namespace level) has a
# comment right above it, or above the group of routines declared one after
# the other that it belongs to, and every routine that acts on the session
# (a Session& among its parameters, on any line of the declaration) says in
# that comment what it reads and sets ("Reads" / "Sets"). "namespaces": a
# door with namespaces of its own named platform, prim, toolkit, tools and
# testing, each holding names the kit's namespaces also have, compiles and
# links beside every installed header, since all of the kit's names are
# under morvane::. "private": no installed header names the toolkit's own
# bookkeeping of a run (a field of morvane/toolkit/session_state.h, which
# is not installed) or the console driver's parser and interpreter, in its
# code or its comments, so that they may change without a door noticing.
# "refused": a number where the door interface takes a colour does not
# compile (door.line("x", 42) and its kin), while the same with a Colour,
# beside it, does.
set -euo pipefail
usage="usage: public_headers_check.sh alone|documented|namespaces|private|refused BUILD-FOLDER"
mode=${1:?$usage}
build=${2:?$usage}
source=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvane-headers-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch" --component development >/dev/null
include=$scratch/include
cd "$include"
headers=$(find morvane -name '*.h' | LC_ALL=C sort)
[ -n "$headers" ] || { echo "no headers installed in $include"; exit 1; }

case "$mode" in
  alone)
    # -Werror: a door built with warnings as errors must not fail in them.
    echo "$headers" | CXX=${CXX:-c++} xargs -P 4 -I{} sh -c \
      'echo "#include <{}>" | "$CXX" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I "$0" -x c++ - ||
         { echo "{}: does not compile on its own"; exit 255; }' "$include"
    ;;
  documented)
    status=0
    for header in $headers; do
      awk -v file="$header" '
        function undocumented(why) { printf "%s:%d: %s\n", file, NR, why; bad = 1 }
        # Namespace braces do not count: a routine is declared at namespace level.
        {
          line = $0
          depth_before = depth
          opens = gsub(/\{/, "{", line); closes = gsub(/\}/, "}", line)
          if ($0 ~ /^namespace /) opens = 0
          if ($0 ~ /^}  \/\/ namespace/) closes = 0
        }
        depth_before == 0 && $0 ~ /^(\[\[[a-z]+\]\] )?[A-Za-z_][^=]*[A-Za-z0-9_]\(/ &&
            $0 !~ /^(using|namespace|struct|class|enum|return|template|typedef|static_assert) / {
          # Back over the declarations of its group (routines declared one
          # after the other, with their continued lines) to the comment above
          # them; a constant, a type or a blank line in between ends the
          # group, so a comment above those is not taken for the routine'"'"'s.
          routine[NR] = 1
          i = NR - 1
          while (i > 0 && (routine[i] || seen[i] ~ /^[ \t]+[^ \t]/ || seen[i] ~ /^template /)) i--
          pending = ""
          if (i == 0 || seen[i] !~ /^\/\//) undocumented("no comment above " $0)
          else {
            said = 0
            for (j = i; j > 0 && seen[j] ~ /^\/\//; j--) if (seen[j] ~ /(Reads|Sets)/) said = 1
            # The session may be a parameter on a continued line: looked at
            # on each line of the declaration.
            if (!said) pending = $0
          }
        }
        pending != "" && $0 ~ /Session& / {
          undocumented("no word of what it reads and sets above " pending)
          pending = ""
        }
        pending != "" && $0 ~ /[;{]/ { pending = "" }
        { seen[NR] = $0; depth = depth_before + opens - closes }
        END { exit bad }
      ' "$header" || status=1
    done
    exit $status
    ;;
  namespaces)
    door=$scratch/door.cpp
    {
      for header in $headers; do echo "#include <$header>"; done
      cat <<'DOOR'
// The door's own namespaces, with names the kit's namespaces also hold.
namespace platform {
struct Line {
  int speed = 2400;
};
struct Clock {};
using Bytes = int;
}  // namespace platform
namespace prim {
inline int decimal_text(int n) { return n; }
}  // namespace prim
namespace toolkit {
struct Session {
  platform::Line line;
};
inline void OUT_PUT(Session&) {}
}  // namespace toolkit
namespace tools {
struct DropFile {};
}  // namespace tools
namespace testing {
struct FakeMachine {};
}  // namespace testing

int main() {
  toolkit::Session own;
  toolkit::OUT_PUT(own);
  morvane::Bytes text = "kit";
  const morvane::toolkit::Session* kit = nullptr;
  (void)kit;
  tools::DropFile drop;
  (void)drop;
  testing::FakeMachine machine;
  (void)machine;
  platform::Bytes number = prim::decimal_text(own.line.speed);
  return static_cast<int>(text.size()) + number - 2403;
}
DOOR
    } >"$door"
    # Linked with the whole kit, so a name defined twice (the door's and
    # the kit's) fails the link, not only the compile; KIT_FLAGS are the
    # sanitizers' when the kit was built with them.
    libraries=$(find "$scratch" -name 'libmorvane_*.a' | LC_ALL=C sort -r | tr '\n' ' ')
    # shellcheck disable=SC2086 # the build's own flags, word by word
    "${CXX:-c++}" -std=c++20 ${KIT_FLAGS:-} -Wall -Wextra -Werror -I "$include" -o "$scratch/door" "$door" \
      -Wl,--start-group $libraries -Wl,--end-group -lrt -lutil
    "$scratch/door"
    ;;
  private)
    # The bookkeeping's names: each member of SessionState, and the types
    # and headers it and the console driver's layers are made of.
    fields=$(awk '/^struct SessionState \{/ { inside = 1; next }
                  inside && /^\};/ { inside = 0 }
                  inside && /^  [^ \/].*;/ && !/^  enum / {
                    line = $0; sub(/ *\/\/.*/, "", line); sub(/ = .*/, "", line); sub(/;$/, "", line)
                    n = split(line, words, /[ ()*&<>]+/); print words[n]
                  }' "$source/morvane/toolkit/session_state.h")
    [ "$(echo "$fields" | wc -w)" -ge 10 ] || { echo "no fields found in session_state.h"; exit 1; }
    private="$fields SessionState::|session_state ChannelColumn ConsoleParser ConsoleInterpreter
             ConsoleActions SequenceParameters console_parser console_interpreter"
    status=0
    for name in $private; do
      if found=$(grep -nwE -- "$name" $headers); then
        echo "an installed header names $name:"; echo "$found"; status=1
      fi
    done
    for header in morvane/toolkit/session_state.h morvane/platform/console/console_parser.h \
                  morvane/platform/console/console_interpreter.h; do
      [ ! -e "$header" ] || { echo "$header is installed"; status=1; }
    done
    exit $status
    ;;
  refused)
    compile() {
      printf '#include <morvane/door.h>\nvoid door_of_mine(morvane::Door& door) {\n  %s;\n}\n' "$1" |
        "${CXX:-c++}" -std=c++20 -fsyntax-only -I "$include" -x c++ - 2>/dev/null
    }
    status=0
    compile 'door.line("x", morvane::Colour::cyan); door.text("x", {}); door.centred("x")' ||
      { echo "a door with Colours does not compile"; status=1; }
    for refused in 'door.line("x", 42)' 'door.line("x", 6)' 'door.text("x", 1)' \
                   'door.centred("x", 3)' 'door.ask("x", morvane::Letters::upper, 2)' \
                   'door.key("x", "YN", 6)' 'door.line("x", {.colour = 2})' \
                   'morvane::Colour colour = 3; (void)colour'; do
      if compile "$refused"; then echo "compiles, and must not: $refused"; status=1; fi
    done
    exit $status
    ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
