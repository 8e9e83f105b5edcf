#!/usr/bin/env bash
# Start-up, listing and exit on a directory of 1,024, 10,000 and 100,000
# files, side by side with `ls -l` of the same directory, which like the
# program looks at every entry's attributes, and with `ls -f`, which only
# reads the names (the program stats only the 1,024 entries it keeps, but
# reads every name); the three run in turn, and the peak memory. After the
# table, the growth of the cost per name from the smallest directory to
# each larger one.
# Usage: bench/list_bench.sh [path/to/tolvane] (RUNS=n: four times n runs
# of each; LIST_SIZES="1024 10000" narrows a run)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
bench_start build-rel/tolvane "${1:-}"
# Runs of a few milliseconds, the start of a process the most of them.
runs=$((4 * runs))
list_sizes=${LIST_SIZES:-1024 10000 100000}

rows=()
growth=()
for count in $list_sizes; do
    dir="$work/d$count"
    mkdir -p "$dir"
    (cd "$dir" && seq -f 'f%06g.dat' 1 "$count" | xargs touch)
    tol() { run_tolvane "$dir" 'X'; }
    ls_l() { timed ls -l "$dir"; }
    ls_f() { timed ls -f "$dir"; }
    measure tol ls_l ls_f
    rows+=("$(row_of "start+list+exit $count (ls -l)" 0 1)")
    rows+=("$(row_of "start+list+exit $count (ls -f)" 0 2)")
    growth+=("$count ${best_us[0]} ${best_us[2]}")
    rm -rf "$dir"
done

echo "best of $runs runs"
print_rows "${rows[@]}"
# The cost per name of Tolvane and of ls -f at each size against the
# smallest.
printf '%s\n' "${growth[@]}" | awk '
    NR == 1 { n = $1; t = $2; l = $3; next }
    { printf "growth start  %6s -> %-6s per name %.2f (ls -f %.2f)\n", n, $1, ($2 / $1) / (t / n), ($3 / $1) / (l / n) }'
