#!/usr/bin/env bash
# `cmake --install` puts the program and its manual page in place, the
# manual page formats without warnings, and its scripted example does what
# the page says when run as the page prints it.
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$prefix" "$scratch"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/tolvane"
test -f "$prefix/share/man/man1/tolvane.1"
"$prefix/bin/tolvane" --version | grep -qx 'Tolvane 3 Version 1.020  09/13/87'
"$prefix/bin/tolvane" --help | grep -q "TOLVANE_DRIVE_<L>=<dir>"
warnings=$(groff -man -ww -z "$source/tolvane.1" 2>&1 || true)
if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi

# The example copies the first text file into backup/ and exits; in a
# directory without text files it only exits.
example=$(groff -man -Tascii -P-cbou "$source/tolvane.1" | grep -F "| tolvane '*.TXT'" | sed 's/^ *//')
test -n "$example"
mkdir "$scratch/texts" "$scratch/none"
printf 'first\n' > "$scratch/texts/a.txt"
printf 'second\n' > "$scratch/texts/b.txt"
printf 'not text\n' > "$scratch/texts/0.md"
printf 'not text\n' > "$scratch/none/0.md"
for dir in texts none; do
  (cd "$scratch/$dir" &&
   env -u TOLVANE_DRIVE_C -u TOLVANE_DRIVE_C_SIZE PATH="$prefix/bin:$PATH" bash -c "$example" >/dev/null)
done
test "$(ls "$scratch/texts/backup")" = a.txt
cmp "$scratch/texts/backup/a.txt" "$scratch/texts/a.txt"
test -z "$(ls "$scratch/none/backup")"
echo ok
