#!/usr/bin/env bash
# Plain copy of one file with 'C' into a directory, against cp of the same
# file, at three sizes (20 MB, 200 MB, 1 GB; SIZES="..." in MB sets them);
# both write a new file each run. Three times the run count of the other
# scripts.
# Usage: bench/copy_bench.sh [path/to/tolvane] (RUNS=n sets the run count)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
bench_start build-rel/tolvane "${1:-}"
sizes=${SIZES:-"20 200 1000"}
mkdir -p "$work/c/out"

prepare() { rm -f "$work/c/out/big.dat"; }
tol_copy() { run_tolvane "$work/c" 'Cout\rX'; }
cp_copy() { timed cp "$work/c/big.dat" "$work/c/out/big.dat"; }

table_header
for size_mb in $sizes; do
    head -c $((size_mb * 1000 * 1000)) /dev/urandom > "$work/c/big.dat"
    # The copy must be whole, or the times mean nothing.
    prepare
    tol_copy >/dev/null
    cmp -s "$work/c/big.dat" "$work/c/out/big.dat" || { echo "the copy differs from its source" >&2; exit 1; }
    # Both copy in the kernel, so the two differ by what the host does
    # meanwhile, by a fifth at times in five runs: three times the runs.
    runs=$((3 * runs)) measure tol_copy cp_copy
    label="${size_mb} MB"
    [ "$size_mb" -ge 1000 ] && label="$((size_mb / 1000)) GB"
    table_row "copy $label file (cp)" "${best_ms[0]}" "${best_ms[1]}" "${best_kb[0]}" "${best_us[0]}" "${best_us[1]}"
done
