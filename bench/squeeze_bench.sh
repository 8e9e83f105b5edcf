#!/usr/bin/env bash
# Squeeze ('T', then 'Q' S into a directory) and unsqueeze ('Q' U) of a
# 30 MB text, against gzip -6 and gzip -dc of the same text. The round trip
# must give the text back before anything is timed.
# Usage: bench/squeeze_bench.sh [path/to/tolvane] (RUNS=n sets the run count)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
tolvane=$(realpath "${1:-build-rel/tolvane}")
runs=${RUNS:-5}
[ -x "$tolvane" ] || { echo "no program at $tolvane (build it first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size=30000000
# Drive C: of the squeeze holds the text A.TXT (entry 1) and the directory
# OUT; that of the unsqueeze the squeezed A.TQT and OUT.
mkdir -p "$work/sq/out" "$work/usq/out"
make_text "$size" "$work/sq/a.txt"
gzip -6 -c "$work/sq/a.txt" > "$work/a.gz"

tol_squeeze() { run_tolvane "$work/sq" 'TQSout\rX'; }
tol_unsqueeze() { run_tolvane "$work/usq" 'TQUout\rX'; }
gzip_pack() { timed gzip -6 -c "$work/sq/a.txt" > "$work/out.gz"; }
gzip_unpack() { timed gzip -dc "$work/a.gz" > "$work/out.txt"; }

tol_squeeze >/dev/null
[ -s "$work/sq/out/a.tqt" ] || { echo "no squeezed file was written" >&2; exit 1; }
cp "$work/sq/out/a.tqt" "$work/usq/a.tqt"
tol_unsqueeze >/dev/null
cmp -s "$work/sq/a.txt" "$work/usq/out/a.txt" || { echo "the round trip differs from the text" >&2; exit 1; }
squeezed=$(stat -c %s "$work/usq/a.tqt")

prepare() { rm -f "$work/sq/out/a.tqt" "$work/usq/out/a.txt"; }
measure tol_squeeze gzip_pack tol_unsqueeze gzip_unpack

echo "text: $size bytes; squeezed $squeezed bytes, gzip -6 $(stat -c %s "$work/a.gz") bytes; best of $runs runs"
table_header
table_row "squeeze 30 MB text (gzip -6)" "${best_ms[0]}" "${best_ms[1]}" "${best_kb[0]}"
table_row "unsqueeze 30 MB text (gzip -dc)" "${best_ms[2]}" "${best_ms[3]}" "${best_kb[2]}"
