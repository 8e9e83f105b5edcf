#!/usr/bin/env bash
# The zoom listing of an archive of 128 members ('Z' on it, 'Z' back, 'X'),
# start-up and exit included, against `arc v` of the same archive. One run
# of either takes a millisecond or two, less than a shell's clock resolves
# and than a loaded machine keeps steady, so each is timed by python3 from
# its start to its exit, the two in turn, 50 times (RUNS=n: 10 n times);
# the table shows ten times the best run.
# Usage: bench/zoom_list_bench.sh [path/to/tolvane] (RUNS=n sets the run count)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
bench_start build-rel/tolvane "${1:-}" arc

mkdir -p "$work/members" "$work/zoom"
make_text 300000 "$work/text"
for i in $(seq 1 128); do
    head -c $((500 + i * 17)) "$work/text" | tail -c $((300 + i * 11)) > "$work/members/m$(printf %03d "$i").txt"
done
(cd "$work/members" && arc a "$work/zoom/z.arc" m*.txt >/dev/null)
listed=$(printf 'ZZX' | (cd "$work/zoom" && TOLVANE_DRIVE_C="$work/zoom" "$tolvane") | grep -c '^m[0-9]*\.txt ' || true)
[ "$listed" -eq 128 ] || { echo "the zoom listed $listed members, not 128" >&2; exit 1; }

read -r tol_us arc_us < <(python3 - "$tolvane" "$work/zoom" $((runs * 10)) <<'PY'
import os, subprocess, sys, time
tolvane, zoom, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, TOLVANE_DRIVE_C=zoom, TZ='UTC')
best = [1e9, 1e9]
for _ in range(runs):
    for i, (cmd, keys) in enumerate([([tolvane], b'ZZX'), (['arc', 'v', os.path.join(zoom, 'z.arc')], None)]):
        start = time.perf_counter()
        subprocess.run(cmd, input=keys, stdout=subprocess.DEVNULL, cwd=zoom, env=env, check=True)
        best[i] = min(best[i], time.perf_counter() - start)
print(int(best[0] * 1e6), int(best[1] * 1e6))
PY
)
peak=$( { printf 'ZZX' | (cd "$work/zoom" && TOLVANE_DRIVE_C="$work/zoom" /usr/bin/time -f '%M' "$tolvane" >/dev/null); } 2>&1 | tail -1)
echo "128 members; best single runs: $tol_us us, arc v $arc_us us"
table_header
table_row "zoom listing 128 members x10 (arc v)" $((tol_us / 100)) $((arc_us / 100)) "$peak"
