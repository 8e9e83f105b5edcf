#!/usr/bin/env bash
# `cmake --install` puts the program and its manual page in place, and the
# manual page formats without warnings.
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/tolvane"
test -f "$prefix/share/man/man1/tolvane.1"
"$prefix/bin/tolvane" --version | grep -qx 'Tolvane 3 Version 1.020  09/13/87'
"$prefix/bin/tolvane" --help | grep -q "TOLVANE_DRIVE_<L>=<dir>"
warnings=$(groff -man -ww -z "$source/tolvane.1" 2>&1 || true)
if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi
echo ok
