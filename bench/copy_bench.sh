#!/usr/bin/env bash
# Plain copy of one 200 MB file with 'C' into a directory, against cp of
# the same file; both write a new file each run.
# Usage: bench/copy_bench.sh [path/to/tolvane] (RUNS=n sets the run count)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
tolvane=$(realpath "${1:-build-rel/tolvane}")
runs=${RUNS:-5}
[ -x "$tolvane" ] || { echo "no program at $tolvane (build it first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size_mb=200
mkdir -p "$work/c/out"
head -c $((size_mb * 1000 * 1000)) /dev/urandom > "$work/c/big.dat"

prepare() { rm -f "$work/c/out/big.dat"; }
tol_copy() { run_tolvane "$work/c" 'Cout\rX'; }
cp_copy() { timed cp "$work/c/big.dat" "$work/c/out/big.dat"; }

# The copy must be whole, or the times mean nothing.
prepare
tol_copy >/dev/null
cmp -s "$work/c/big.dat" "$work/c/out/big.dat" || { echo "the copy differs from its source" >&2; exit 1; }

measure tol_copy cp_copy
table_header
table_row "copy ${size_mb} MB file (cp)" "${best_ms[0]}" "${best_ms[1]}" "${best_kb[0]}"
