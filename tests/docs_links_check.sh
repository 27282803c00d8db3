#!/usr/bin/env bash
# Checks the links of the README and of docs/: every link to "#anchor" names
# a section of its own file, every link to a file of the tree names one that
# exists (and its "#anchor" a section there), and the tables of contents of
# the README and of the door authors' guide list every section of their
# file (its "##" and "###" headings) and only those. A section's anchor is the one GitHub gives its heading:
# lower case, without punctuation, blanks as hyphens, "-1", "-2" ... after
# a heading met before.
#
#   tests/docs_links_check.sh SOURCE-FOLDER
set -euo pipefail
root=${1:?usage: docs_links_check.sh SOURCE-FOLDER}
status=0
problem() {
  echo "$*"
  status=1
}

# The lines of a Markdown file outside its fenced code blocks.
prose() { awk '/^```/ { fenced = !fenced; next } !fenced' "$1"; }

# The headings of a file as "LEVEL ANCHOR TEXT", one a line.
headings() {
  prose "$1" | grep -E '^#{1,6} ' | while IFS= read -r line; do
    local marks=${line%% *} text=${line#* }
    local anchor
    anchor=$(printf '%s' "$text" | LC_ALL=C tr -cd 'A-Za-z0-9 _\200-\377-' | LC_ALL=C tr 'A-Z ' 'a-z-')
    printf '%s %s %s\n' "${#marks}" "$anchor" "$text"
  done | awk '{ n = seen[$2]++; if (n) $2 = $2 "-" n; print }'
}

# Each file's anchors, found once.
declare -A anchors
has_anchor() {  # FILE ANCHOR
  [ -n "${anchors[$1]+set}" ] || anchors[$1]=" $(headings "$1" | awk '{ print $2 }' | tr '\n' ' ')"
  [[ ${anchors[$1]} == *" $2 "* ]]
}

# Every link of every file.
files=("$root/README.md" "$root"/docs/*.md)
for file in "${files[@]}"; do
  name=${file#"$root/"}
  folder=$(dirname "$file")
  while IFS= read -r target; do
    case "$target" in
      http://* | https://* | mailto:*) continue ;;
      '#'*)
        has_anchor "$file" "${target#\#}" || problem "$name: the link $target names no section"
        ;;
      *)
        path=${target%%#*}
        if [ ! -e "$folder/$path" ]; then
          problem "$name: the link $target names no file of the tree"
        elif [ "$path" != "$target" ] && ! has_anchor "$folder/$path" "${target#*#}"; then
          problem "$name: the link $target names no section of $path"
        fi
        ;;
    esac
  done < <(prose "$file" | grep -oE '\]\([^) ]+\)' | sed -E 's/^\]\((.*)\)$/\1/')
done

# The tables of contents of the README and of the door authors' guide: the
# list under "## Contents".
for contents in README.md docs/writing-a-door.md; do
  file=$root/$contents
  # (awk reads to the end: leaving early would break prose's pipe, which
  # pipefail takes for a failure once the file outgrows the pipe's buffer.)
  listed=$(prose "$file" | awk '/^## Contents$/ { on = 1; next } on && /^#/ { on = 0 } on' |
    grep -oE '\]\(#[^)]+\)' | sed -E 's/^\]\(#(.*)\)$/\1/')
  [ -n "$listed" ] || problem "$contents: no table of contents under \"## Contents\""
  sections=$(headings "$file" | awk '($1 == 2 || $1 == 3) && $2 != "contents" { print $2 }')
  if [ "$listed" != "$sections" ]; then
    problem "$contents: the table of contents is not the list of sections, in order:
$(diff <(echo "$listed") <(echo "$sections") | sed 's/^/  /' || true)"
  fi
done

[ "$status" = 0 ] && echo "docs_links_check: every link names a section or a file; the contents list every section"
exit "$status"
