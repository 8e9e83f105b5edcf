#!/usr/bin/env bash
# Mass operations by file count and by directory size, each against a peer
# on the same files: 'M' of small files (cp -r), 'Q S' of small files
# (gzip -r), zoom extraction of whole archives of 125 members ('M' in zoom
# mode; arc x on each archive), 125 members into a directory that already
# holds many files (arc x into a copy of it), 'F' through a big directory
# (find -iname; nothing matches, so the search itself is timed) and 'E' of
# the 1,024 listed files of a big directory (rm of the same files). After the table, the
# growth of the cost per file from the smallest size to each larger one
# (1.00: the cost per file stays the same); for 'E' the cost of the
# deletions alone, without the start-up listing of the directory, which
# is timed beside it.
# Usage: bench/mass_bench.sh [path/to/tolvane] (RUNS=n: twice n runs of each;
# COPY_COUNTS="125 500", ARCHIVE_COUNTS, DEST_SIZES and ERASE_SIZES narrow a run)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
bench_start build-rel/tolvane "${1:-}" arc
# Every run here takes milliseconds, where a busy machine's disturbances
# weigh most: twice the runs.
runs=$((2 * runs))

copy_counts=${COPY_COUNTS:-125 500 1000}
archive_counts=${ARCHIVE_COUNTS:-1 4 8}     # archives of 125 members
dest_sizes=${DEST_SIZES:-0 1000 10000}
erase_sizes=${ERASE_SIZES:-1024 10000 100000}
MEMBERS=125
FILE_BYTES=4096

# `count` files of FILE_BYTES bytes named <prefix>NNNN.txt in `dir`, each
# with its own text of a small vocabulary, so that arc crunches them.
make_files() {   # dir prefix count
    mkdir -p "$1"
    python3 - "$1" "$2" "$3" "$FILE_BYTES" <<'PY'
import os, random, sys
d, prefix, count, size = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rnd = random.Random(1987)
words = [''.join(rnd.choices('etaoinshrdlucmfwyp', k=rnd.randint(2, 9))) for _ in range(40)]
for i in range(1, count + 1):
    text = (' '.join(rnd.choices(words, k=size)) + '\r\n')[:size]
    with open(os.path.join(d, '%s%04d.txt' % (prefix, i)), 'w') as f:
        f.write(text)
PY
}

# Empty files z000001.dat ... in `dir`, `count` of them.
fill_dir() {   # dir count
    mkdir -p "$1"
    [ "$2" -gt 0 ] || return 0
    (cd "$1" && seq -f 'z%06g.dat' 1 "$2" | xargs touch)
}

# Tolvane on drive C: = `c` (also its working directory) with D: = `d`,
# started as run_tolvane starts it.
run_cd() {   # c d keys
    key_file "$3"
    TOLVANE_DRIVE_C="$1" TOLVANE_DRIVE_D="$2" TZ=UTC in_dir "$1" timed "$tolvane" < "$REPLY"
}

# arc x of every archive in `dir`, one after the other, into the working
# directory.
arc_x_each() {   # dir
    local a
    for a in "$1"/*.arc; do timed arc x "$a" </dev/null || return 1; done
}

rows=()
growth=()
# Adds the table row of the last `measure` (Tolvane first, its peer
# second) and notes the cost per file for the growth lines: Tolvane's time,
# or `work_us` when given.
add_row() {   # group measure count [work_us]
    rows+=("$(row_of "$2" 0 1)")
    growth+=("$1|$3|${4:-${best_us[0]}}")
}

# ---- 'M' of small files -------------------------------------------------
for n in $copy_counts; do
    src="$work/m$n/src"
    make_files "$src" f "$n"
    mkdir -p "$work/m$n/out"
    tol() { run_cd "$src" "$work/m$n/out" 'W*.*\rMD:\rX'; }
    peer() { timed cp -r "$src" "$work/m$n/peer"; }
    prepare() { rm -rf "$work/m$n/out" "$work/m$n/peer"; mkdir "$work/m$n/out"; }
    prepare
    tol >/dev/null 2>&1
    diff -r "$src" "$work/m$n/out" >/dev/null || { echo "'M' of $n files copied something else" >&2; exit 1; }
    measure tol peer
    add_row "M" "'M' $n small files (cp -r)" "$n"
done

# ---- 'Q S' of small files -----------------------------------------------
if command -v gzip >/dev/null; then
    for n in $copy_counts; do
        src="$work/m$n/src"
        mkdir -p "$work/q$n/out"
        tol() { run_cd "$src" "$work/q$n/out" 'W*.*\rQSD:\rX'; }
        peer() { timed gzip -6 -r -k "$work/q$n/peer"; }
        prepare() {
            rm -rf "$work/q$n/out" "$work/q$n/peer"
            mkdir "$work/q$n/out"
            cp -r "$src" "$work/q$n/peer"
        }
        prepare
        tol >/dev/null 2>&1
        made=$(find "$work/q$n/out" -type f | wc -l)
        [ "$made" -eq "$n" ] || { echo "'Q S' of $n files made $made" >&2; exit 1; }
        measure tol peer
        add_row "Q" "'Q S' $n small files (gzip -r)" "$n"
    done
fi

# ---- Zoom extraction of whole archives ------------------------------------
# Archive k holds the members a<k>m0001.txt ... a<k>m0125.txt.
max_archives=0
for k in $archive_counts; do [ "$k" -gt "$max_archives" ] && max_archives=$k; done
for k in $(seq 1 "$max_archives"); do
    make_files "$work/members/a$k" "a${k}m" "$MEMBERS"
    (cd "$work/members/a$k" && arc a "$work/members/a$k.arc" ./*.txt >/dev/null)
done
for k in $archive_counts; do
    c="$work/z$k/c"
    mkdir -p "$c"
    keys=''
    for i in $(seq 1 "$k"); do
        cp "$work/members/a$i.arc" "$c/"
        keys+="J$i\\rZW*.*\\rMD:\\rZ"
    done
    keys+='X'
    tol() { run_cd "$c" "$work/z$k/out" "$keys"; }
    peer() { in_dir "$work/z$k/peer" arc_x_each "$c"; }
    prepare() { rm -rf "$work/z$k/out" "$work/z$k/peer"; mkdir "$work/z$k/out" "$work/z$k/peer"; }
    prepare
    tol >/dev/null 2>&1
    peer >/dev/null 2>&1
    made=$(find "$work/z$k/out" -type f | wc -l)
    [ "$made" -eq $((k * MEMBERS)) ] || { echo "zoom extraction of $k archives made $made files" >&2; exit 1; }
    diff -r "$work/z$k/out" "$work/z$k/peer" >/dev/null ||
        { echo "zoom extraction of $k archives differs from arc x" >&2; exit 1; }
    measure tol peer
    add_row "zoom" "zoom 'M' $((k * MEMBERS)) members (arc x)" "$((k * MEMBERS))"
done

# ---- 125 members into a directory that holds many files -------------------
for size in $dest_sizes; do
    c="$work/zd$size/c"
    mkdir -p "$c"
    cp "$work/members/a1.arc" "$c/"
    fill_dir "$work/zd$size/out" "$size"
    fill_dir "$work/zd$size/peer" "$size"
    tol() { run_cd "$c" "$work/zd$size/out" 'ZW*.*\rMD:\rZX'; }
    peer() { in_dir "$work/zd$size/peer" timed arc x "$c/a1.arc" </dev/null; }
    prepare() { rm -f "$work/zd$size/out"/a1m*.txt "$work/zd$size/peer"/a1m*.txt; }
    prepare
    tol >/dev/null 2>&1
    made=$(find "$work/zd$size/out" -name 'a1m*.txt' | wc -l)
    [ "$made" -eq "$MEMBERS" ] || { echo "extraction into $size files made $made" >&2; exit 1; }
    measure tol peer
    add_row "into" "zoom 'M' 125 into $size files (arc x)" "$size"
done

# ---- 'F' through a big directory, and 'E' of its 1,024 listed files -------
# The list holds the first 1,024 names in byte order: f000001 to f001024.
for size in $erase_sizes; do
    dir="$work/e$size"
    mkdir -p "$dir"
    (cd "$dir" && seq -f 'f%06g.dat' 1 "$size" | xargs touch)
    tol() { run_cd "$dir" "$dir" 'F\\*.XYZ\rX'; }
    peer() { timed find "$dir" -iname '*.xyz'; }
    unset -f prepare
    tol > "$work/searched" 2>/dev/null
    found=$(grep -c 'files searched' "$work/searched" || true)
    [ "$found" -eq 1 ] || { echo "'F' in $size files printed no totals" >&2; exit 1; }
    measure tol peer
    add_row "F" "'F' through $size files (find -iname)" "$size"

    tol() { run_cd "$dir" "$dir" 'EUNX'; }
    seq -f 'f%06g.dat' 1 1024 > "$work/listed"
    peer() { in_dir "$dir" timed xargs rm < "$work/listed"; }
    listing() { run_cd "$dir" "$dir" 'X'; }
    prepare() { (cd "$dir" && seq -f 'f%06g.dat' 1 1024 | xargs touch); }
    listing >/dev/null 2>&1
    prepare
    tol >/dev/null 2>&1
    left=$(find "$dir" -type f | wc -l)
    [ "$left" -eq $((size - 1024)) ] || { echo "'E' in $size files left $left" >&2; exit 1; }
    # The deletions' cost is the difference of two times, the listing the
    # larger part of both: three times the runs again.
    runs=$((3 * runs)) measure tol peer listing
    echo "'E' in $size files: start-up listing alone ${best_ms[2]} ms"
    add_row "E" "'E' 1024 of $size files (rm)" "$size" "$((best_us[0] - best_us[2]))"
done

echo "files of $FILE_BYTES bytes; best of $runs runs"
print_rows "${rows[@]}"
# The cost per file (per member, per file of the directory) at each size
# against the smallest size of its group; for "into" and 'E' the work is
# the same at every size, so the growth is the time's (for 'E', that of
# the deletions alone).
declare -A first_size first_us
for g in "${growth[@]}"; do
    IFS='|' read -r group size us <<<"$g"
    if [ -z "${first_size[$group]:-}" ]; then
        first_size[$group]=$size first_us[$group]=$us
        continue
    fi
    awk -v g="$group" -v a="${first_size[$group]}" -v b="$size" -v ta="${first_us[$group]}" -v tb="$us" 'BEGIN {
        fixed = (g == "into" || g == "E")
        per_a = fixed ? ta : ta / a
        per_b = fixed ? tb : tb / b
        printf "growth %-5s %6s -> %-6s %s %.2f\n", g, a, b, (fixed ? "time" : "per file"), (per_a > 0 ? per_b / per_a : 0)
    }'
done
