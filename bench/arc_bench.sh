#!/usr/bin/env bash
# Extraction with 'C' in zoom mode of a 30 MB text stored crunched (method
# 8, `arc a`) and squashed (method 9, `arc aq`), against `arc x` and
# nomarch on the same archives, with Tolvane's peak memory.
# Usage: bench/arc_bench.sh [path/to/tolvane] (RUNS=n sets the run count)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
tolvane=$(realpath "${1:-build-rel/tolvane}")
runs=${RUNS:-5}
[ -x "$tolvane" ] || { echo "no program at $tolvane (build it first)" >&2; exit 1; }
for peer in arc nomarch; do
    command -v "$peer" >/dev/null || { echo "$peer is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size=30000000
make_text "$size" "$work/a.txt"
# Drive C: of each run holds the archive A.ARC (entry 1) and the directory
# OUT; the peers extract into a directory of their own.
for kind in crunch squash; do
    mkdir -p "$work/$kind/out" "$work/peer"
done
(cd "$work" && arc a crunch/a.arc a.txt >/dev/null && arc aq squash/a.arc a.txt >/dev/null)
for kind in crunch squash; do
    method=$(arc v "$work/$kind/a.arc" | awk '$1 == "a.txt" { print $3 }')
    echo "$kind: $method, $(stat -c %s "$work/$kind/a.arc") bytes"
done

tol_extract() { run_tolvane "$work/$kind" 'ZCout\rZX'; }
arc_extract() { (cd "$work/peer" && timed arc x "$work/$kind/a.arc"); }
nomarch_extract() { (cd "$work/peer" && timed nomarch "$work/$kind/a.arc"); }
prepare() { rm -f "$work/$kind/out/a.txt" "$work/peer/a.txt"; }
output_of() {   # extract function
    if [ "$1" = tol_extract ]; then echo "$work/$kind/out/a.txt"; else echo "$work/peer/a.txt"; fi
}

rows=()
for kind in crunch squash; do
    # Every extraction must give the text back, or the times mean nothing.
    for extract in tol_extract arc_extract nomarch_extract; do
        prepare
        $extract >/dev/null 2>&1
        cmp -s "$work/a.txt" "$(output_of $extract)" ||
            { echo "$extract of the $kind archive differs from the text" >&2; exit 1; }
    done
    measure tol_extract arc_extract nomarch_extract
    t=${best_ms[0]} kb=${best_kb[0]}
    rows+=("extract 30 MB $kind (arc x)|$t|${best_ms[1]}|$kb" "extract 30 MB $kind (nomarch)|$t|${best_ms[2]}|$kb")
done
echo "text: $size bytes; best of $runs runs"
table_header
for row in "${rows[@]}"; do
    IFS='|' read -r m t p kb <<<"$row"
    table_row "$m" "$t" "$p" "$kb"
done
