#!/usr/bin/env bash
# `cmake --install` puts the program and its manual page in place, the
# manual page formats without warnings, and its scripted example does what
# the page says when run as the page prints it.
set -euo pipefail
build=$1 source=$2
# The page is formatted with groff: without it the test cannot run, which
# fails it under CI=true and skips it elsewhere (ctest's code 77).
if ! command -v groff >/dev/null; then
  if [ "${CI:-}" = true ]; then echo "groff is required when CI=true"; exit 1; fi
  echo "groff missing: skipped"
  exit 77
fi
prefix=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$prefix" "$scratch"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/tolvane"
test -f "$prefix/share/man/man1/tolvane.1"
"$prefix/bin/tolvane" --version | grep -qx 'Tolvane 3 Version 1.020  09/13/87'
"$prefix/bin/tolvane" --help | grep -q "TOLVANE_DRIVE_<L>=<dir>"
# README's install line, run as it stands from beside the build (HOME a
# scratch directory), puts the program and the manual page under ~/.local.
line=$(grep -xE ' {4}cmake --install build --prefix ~/\.local' "$source/README.md" | sed 's/^ *//') ||
  { echo "README does not give the install line"; exit 1; }
mkdir "$scratch/home" "$scratch/beside"
ln -s "$(cd "$build" && pwd)" "$scratch/beside/build"
(cd "$scratch/beside" && HOME="$scratch/home" bash -c "$line" >/dev/null)
test -x "$scratch/home/.local/bin/tolvane"
cmp "$source/tolvane.1" "$scratch/home/.local/share/man/man1/tolvane.1"
rm -rf "$scratch/home" "$scratch/beside"
warnings=$(groff -man -ww -z "$source/tolvane.1" 2>&1 || true)
if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi

# The example copies the text files into backup/ and exits, whatever the
# directory holds: text files among others, none at all, or a directory
# whose name looks like a text file's first in the list (no key may be
# left over to act as a command on the entries).
example=$(groff -man -Tascii -P-cbou "$source/tolvane.1" | grep -F "| tolvane" | grep -F backup | sed 's/^ *//')
test -n "$example"
mkdir "$scratch/texts" "$scratch/none" "$scratch/empty" "$scratch/dirfirst" "$scratch/dirfirst/aaa.txt"
printf 'first\n' > "$scratch/texts/a.txt"
printf 'second\n' > "$scratch/texts/b.txt"
printf 'not text\n' > "$scratch/texts/0.md"
printf 'not text\n' > "$scratch/none/0.md"
printf 'text\n' > "$scratch/dirfirst/z.txt"
for dir in texts none empty dirfirst; do
  (cd "$scratch/$dir" &&
   env -u TOLVANE_DRIVE_C -u TOLVANE_DRIVE_C_SIZE PATH="$prefix/bin:$PATH" bash -c "$example" >/dev/null)
done
test "$(ls "$scratch/texts/backup")" = "$(printf 'a.txt\nb.txt')"
cmp "$scratch/texts/backup/a.txt" "$scratch/texts/a.txt"
cmp "$scratch/texts/backup/b.txt" "$scratch/texts/b.txt"
test -z "$(ls "$scratch/none/backup")"
test -z "$(ls "$scratch/empty/backup")"
test "$(ls "$scratch/dirfirst")" = "$(printf 'aaa.txt\nbackup\nz.txt')"
test "$(ls "$scratch/dirfirst/backup")" = z.txt

# The scripts README tells a developer to run are in the tree and can be
# run, the long fuzz run before a release among them.
scripts=$(grep -oE '(\.ci|bench|fuzz)/[a-z_]+(\.sh)?' "$source/README.md" | sort -u)
for script in $scripts; do
  test -x "$source/$script" || { echo "README names $script, which is no script of the tree"; exit 1; }
done
grep -qx 'fuzz/run_long.sh' <<< "$scripts" || { echo "README does not say how to run the long fuzz run"; exit 1; }
echo ok
