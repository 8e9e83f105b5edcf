#!/usr/bin/env bash
# Start-up, listing and exit on a directory of 1,024 and of 100,000 files,
# side by side with `ls -l` of the same directory, which like the program
# looks at every entry's attributes, and with `ls -f`, which only reads the
# names (the program stats only the 1,024 entries it keeps); and the peak
# memory.
# Usage: bench/list_bench.sh [path/to/tolvane]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
bench_start build/tolvane "${1:-}"

make_dir() {  # directory count
  mkdir -p "$1"
  (cd "$1" && seq -f 'f%06g.dat' 1 "$2" | xargs touch)
}

# Best wall time of `runs` runs of a command, in milliseconds.
best_ms() {
  local best=""
  for _ in $(seq "$runs"); do
    local start end
    start=${EPOCHREALTIME//[!0-9]/}
    "$@" >/dev/null 2>&1
    end=${EPOCHREALTIME//[!0-9]/}
    local ms=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# Started as bench_lib's run_tolvane starts it, but untimed, as ls is.
key_file X
list_once() { TOLVANE_DRIVE_C="$1" in_dir "$1" "$tolvane" < "${key_files[X]}"; }
run_ls() { ls -l "$1"; }
run_ls_f() { ls -f "$1"; }

printf '%-28s %10s %10s %8s %12s\n' measure tolvane_ms ls_ms ratio peak_kb
for count in 1024 100000; do
  dir="$work/d$count"
  make_dir "$dir" "$count"
  t=$(best_ms list_once "$dir")
  peak=$( { /usr/bin/time -f '%M' bash -c "cd '$dir' && printf X | TOLVANE_DRIVE_C='$dir' '$tolvane' >/dev/null" ; } 2>&1 | tail -1)
  for ls_kind in "ls -l:run_ls" "ls -f:run_ls_f"; do
    l=$(best_ms "${ls_kind#*:}" "$dir")
    ratio=$(awk -v a="$t" -v b="$l" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    printf '%-28s %10s %10s %8s %12s\n' "start+list+exit $count (${ls_kind%%:*})" "$t" "$l" "$ratio" "$peak"
  done
done
