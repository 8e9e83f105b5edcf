#!/bin/bash
# Tree search speed: 'F' with \*.DAT through tolvane (keys piped) against
# find -iname '*.dat' over the same tree of 500 directories and 50,000 files.
# Usage: bench/find_bench.sh [path to tolvane] [runs]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
tolvane=${1:-$here/build/tolvane}
runs=${2:-5}
[ -x "$tolvane" ] || { echo "no program at $tolvane (build it first)" >&2; exit 1; }

tree=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-find-bench.XXXXXX")
work=$(mktemp -d)   # the keys, outside the tree
trap 'rm -rf "$tree" "$work"' EXIT
. "$here/bench/bench_lib.bash"

# 20 top directories with 24 subdirectories each: 500 directories, 100 files
# in each, one in ten of them a .dat file.
for top in $(seq -w 1 20); do
    for sub in "" $(seq -w 1 24); do
        dir="$tree/top$top${sub:+/sub$sub}"
        mkdir -p "$dir"
        (cd "$dir" && touch file{0..8}{0..9}.txt File9{0..9}.dat)
    done
done
dirs=$(find "$tree" -mindepth 1 -type d | wc -l)
files=$(find "$tree" -type f | wc -l)

now() { date +%s%N; }

# Best of the runs, in milliseconds; the first run of each also warms the cache.
best_of() {
    local best= start end ms
    for _ in $(seq 1 "$runs"); do
        start=$(now)
        "$@" >/dev/null
        end=$(now)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

# Started as bench_lib's run_tolvane starts it, but untimed, as find is.
key_file 'F\\*.DAT\r'
keys=$REPLY
run_tolvane() { TOLVANE_DRIVE_C="$tree" TZ=UTC in_dir "$tree" "$tolvane" < "$keys"; }
run_find() { find "$tree" -iname '*.dat'; }

# Both must report the same files, or the times mean nothing.
found_tolvane=$(run_tolvane | grep -c '^Found --> ' || true)
found_find=$(run_find | wc -l)
if [ "$found_tolvane" -ne "$found_find" ]; then
    echo "tolvane found $found_tolvane files, find $found_find" >&2
    exit 1
fi

t_tolvane=$(best_of run_tolvane)
t_find=$(best_of run_find)
echo "tree: $dirs directories, $files files, $found_find matches; best of $runs runs"
echo "tolvane F \\*.DAT : ${t_tolvane} ms"
echo "find -iname     : ${t_find} ms"
awk -v a="$t_tolvane" -v b="$t_find" 'BEGIN { printf "ratio tolvane/find: %.2f\n", (b > 0 ? a / b : 0) }'
