#!/usr/bin/env bash
# Mass operations by file count and by directory size, each against a peer
# on the same files: 'M' of small files into an empty directory and over
# old copies of them (cp -r, and cp -r followed by a flush of the file
# system, which 'M' makes at its end), 'Q S' of small files (gzip -r), zoom
# extraction of whole archives of 125 members ('M' in zoom mode; arc x on
# each archive), 125 members into a directory that already holds many
# files (arc x into a copy of it), 'F' through a big directory (find
# -iname; nothing matches, so the search itself is timed), 'E' of every
# file of a directory (xargs rm of the same names) and 'E' of the 1,024
# listed files of a big directory (rm of the same files). The list holds
# 1,024 entries, so 'M' and 'E' of more files work in rounds, each
# listing the next part of the directory, as a user would; the peers
# take the files in one go. After the table, the growth of the cost per
# file from the smallest size to each larger one (1.00: the cost per file
# stays the same); for the 1,024 listed files the cost of the deletions
# alone, without the start-up listing of the directory, which is timed
# beside it; and, where strace is installed, the host calls each file of
# 'M' and 'E' of 1,000 files costs, the peer's beside them.
# Usage: bench/mass_bench.sh [path/to/tolvane] (RUNS=n: twice n runs of each;
# COPY_COUNTS="100 1000", SQUEEZE_COUNTS, ARCHIVE_COUNTS, DEST_SIZES,
# ERASE_COUNTS and ERASE_SIZES narrow a run)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
bench_start build-rel/tolvane "${1:-}" arc
# Every run here takes milliseconds, where a busy machine's disturbances
# weigh most: twice the runs.
runs=$((2 * runs))

copy_counts=${COPY_COUNTS:-100 1000 10000}
squeeze_counts=${SQUEEZE_COUNTS:-125 500 1000}
archive_counts=${ARCHIVE_COUNTS:-1 4 8}     # archives of 125 members
dest_sizes=${DEST_SIZES:-0 1000 10000}
erase_counts=${ERASE_COUNTS:-100 1000 10000}
erase_sizes=${ERASE_SIZES:-1024 10000 100000}
MEMBERS=125
FILE_BYTES=4096
LISTED=1024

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

# The keys that tag and copy `count` files f0001.txt ... of a directory
# into D:, in rounds of a thousand names where the list cannot hold them
# (F0*.*, F1*.*, ... with f10000.txt in the second).
copy_keys() {   # count
    if [ "$1" -le "$LISTED" ]; then
        REPLY='W*.*\rMD:\rX'
        return
    fi
    local k
    REPLY=''
    for k in $(seq 0 $((($1 - 1) / 1000))); do REPLY+="LF$k*.*\\rW*.*\\rMD:\\r"; done
    REPLY+='X'
}

# The host calls of one run of `command` in `dir` with `input` as its
# standard input, its children's included, per file of `files`: in REPLY,
# "-" where strace is missing. The calls are the lines of strace's log, a
# call interrupted by another process's counted once: strace -c leaves out
# the calls it has no name for (getxattrat, in some versions).
calls=()
calls_per_file() {   # files dir input command...
    REPLY=-
    command -v strace >/dev/null || return 0
    (cd "$2" && strace -f -qq -o "$work/calls" "${@:4}" < "$3" >/dev/null 2>&1) || return 0
    REPLY=$(awk -v n="$1" '!/ resumed>/ && !/^[0-9]+ +(\+\+\+|---)/ { c++ } END { printf "%.1f", c / n }' "$work/calls")
}
# A line of the calls a file of Tolvane's and of its peer's.
add_calls() {   # what ours peer theirs
    calls+=("$(printf 'calls %-28s %6s a file, %s %s' "$1" "$2" "$3" "$4")")
}

# ---- 'M' of small files -------------------------------------------------
for n in $copy_counts; do
    src="$work/m$n/src"
    make_files "$src" f "$n"
    copy_keys "$n"
    keys=$REPLY
    # Into an empty directory. Each run starts with nothing of the last one
    # left to flush, so that the flush at the end of 'M' is of its own
    # files only.
    tol() { run_cd "$src" "$work/m$n/out" "$keys"; }
    peer() { timed cp -r "$src" "$work/m$n/peer"; }
    peer_flushed() { timed cp -r "$src" "$work/m$n/peer" && timed sync -f "$work/m$n/peer"; }
    prepare() { rm -rf "$work/m$n/out" "$work/m$n/peer"; mkdir "$work/m$n/out"; sync -f "$work"; }
    prepare
    tol >/dev/null 2>&1
    diff -r "$src" "$work/m$n/out" >/dev/null || { echo "'M' of $n files copied something else" >&2; exit 1; }
    measure tol peer peer_flushed
    add_row "M" "'M' $n files (cp -r)" "$n"
    rows+=("$(row_of "'M' $n files (cp -r + sync)" 0 2)")
    if [ "$n" -eq 1000 ]; then
        key_file "$keys"
        prepare
        TOLVANE_DRIVE_C="$src" TOLVANE_DRIVE_D="$work/m$n/out" TZ=UTC calls_per_file "$n" "$src" "$REPLY" "$tolvane"
        ours=$REPLY
        prepare
        calls_per_file "$n" "$work" /dev/null cp -r "$src" "$work/m$n/peer"
        add_calls "'M' $n files" "$ours" "cp -r" "$REPLY"
    fi
    # Over old copies of every file, which the copies replace.
    rm -rf "$work/m$n/old" "$work/m$n/peer_old"
    cp -r "$src" "$work/m$n/old"
    cp -r "$src" "$work/m$n/peer_old"
    tol() { run_cd "$src" "$work/m$n/old" "$keys"; }
    peer() { timed cp -rT "$src" "$work/m$n/peer_old"; }
    prepare() { sync -f "$work"; }
    measure tol peer
    add_row "M over" "'M' $n files over copies (cp -r)" "$n"
    diff -r "$src" "$work/m$n/old" >/dev/null || { echo "'M' over $n copies copied something else" >&2; exit 1; }
    rm -rf "$work/m$n/out" "$work/m$n/peer" "$work/m$n/old" "$work/m$n/peer_old"
done

# ---- 'Q S' of small files -----------------------------------------------
if command -v gzip >/dev/null; then
    for n in $squeeze_counts; do
        src="$work/q$n/src"
        make_files "$src" f "$n"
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
# For each directory size, the members of `archive` (the files `pattern`
# names) extracted into a directory of that many files, beside arc x into
# a copy of it; `flush` before each run flushes the disk first (yes or no),
# so that no run writes back what the one before it left.
members_into() {   # group label archive pattern flush
    local group=$1 label=$2 archive=$3 pattern=$4 flush=$5 size name
    name=$(basename "$archive")
    for size in $dest_sizes; do
        c="$work/$group$size/c"
        out="$work/$group$size/out"
        theirs="$work/$group$size/peer"
        mkdir -p "$c"
        cp "$archive" "$c/"
        fill_dir "$out" "$size"
        fill_dir "$theirs" "$size"
        tol() { run_cd "$c" "$out" 'ZW*.*\rMD:\rZX'; }
        peer() { in_dir "$theirs" timed arc x "$c/$name" </dev/null; }
        prepare() {
            rm -f "$out"/$pattern "$theirs"/$pattern
            if [ "$flush" = yes ]; then sync -f "$work"; fi
        }
        prepare
        tol >/dev/null 2>&1
        made=$(find "$out" -name "$pattern" | wc -l)
        [ "$made" -eq "$MEMBERS" ] || { echo "$label into $size files made $made" >&2; exit 1; }
        measure tol peer
        add_row "$group" "zoom 'M' 125 ${label}into $size files (arc x)" "$size"
    done
}
members_into into "" "$work/members/a1.arc" 'a1m*.txt' no

# ---- 125 small members into a directory that holds many files ------------
# Members of 10 bytes, whose decoding costs next to nothing: what is left
# is the program's start and its reading of the directory's names.
mkdir -p "$work/members/small"
for i in $(seq -w 1 "$MEMBERS"); do printf 'member %s\n' "${i: -2}" > "$work/members/small/s$i.txt"; done
(cd "$work/members/small" && arc a "$work/members/small.arc" ./*.txt >/dev/null)
members_into tiny "10-byte " "$work/members/small.arc" 's*.txt' yes

# ---- 'E' of every file of a directory -------------------------------------
# In rounds of the 1,024 files the list holds: 'E' of them, then the next
# part of the directory logged ("*.*"), as a user would.
for n in $erase_counts; do
    dir="$work/ea$n"
    mkdir -p "$dir"
    seq -f 'f%06g.dat' 1 "$n" > "$work/names$n"
    keys='EUN'
    for _ in $(seq 2 $(((n + LISTED - 1) / LISTED))); do keys+='L*.*\rEUN'; done
    keys+='X'
    tol() { run_cd "$dir" "$dir" "$keys"; }
    peer() { in_dir "$dir" timed xargs rm < "$work/names$n"; }
    prepare() { (cd "$dir" && xargs touch < "$work/names$n"); }
    prepare
    tol >/dev/null 2>&1
    left=$(find "$dir" -type f | wc -l)
    [ "$left" -eq 0 ] || { echo "'E' of $n files left $left" >&2; exit 1; }
    measure tol peer
    add_row "E all" "'E' $n files (xargs rm)" "$n"
    if [ "$n" -eq 1000 ]; then
        key_file "$keys"
        prepare
        TOLVANE_DRIVE_C="$dir" TZ=UTC calls_per_file "$n" "$dir" "$REPLY" "$tolvane"
        ours=$REPLY
        prepare
        calls_per_file "$n" "$dir" "$work/names$n" xargs rm
        add_calls "'E' $n files" "$ours" "xargs rm" "$REPLY"
    fi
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

# ---- The spread of short runs ---------------------------------------------
# 'M' of 100 files, 'F' through 5,000 files and zoom 'M' of 125 members,
# PERCENTILE_RUNS runs of each (30 by default) beside its peer: the median
# and the 90th percentile of each, and the ratio of the medians. A run
# that now and then waits at its exit shows as a 90th percentile far above
# the median.
percentiles=()
add_percentile() {   # what peer
    percentiles+=("$(awk -v w="$1" -v p="$2" -v tm="${median_us[0]}" -v t9="${p90_us[0]}" \
        -v pm="${median_us[1]}" -v p9="${p90_us[1]}" 'BEGIN {
        printf "percentile %-24s median %6.1f p90 %6.1f ms (%.2f), %s median %6.1f p90 %6.1f ms (%.2f); medians %.2f",
            w, tm / 1000, t9 / 1000, t9 / tm, p, pm / 1000, p9 / 1000, p9 / pm, tm / pm }')")
}
percentile_runs=${PERCENTILE_RUNS:-30}
src="$work/p/src"
make_files "$src" f 100
tol() { run_cd "$src" "$work/p/out" 'W*.*\rMD:\rX'; }
peer() { timed cp -r "$src" "$work/p/peer"; }
prepare() { rm -rf "$work/p/out" "$work/p/peer"; mkdir "$work/p/out"; sync -f "$work"; }
runs=$percentile_runs measure tol peer
add_percentile "'M' 100 files" "cp -r"
rm -rf "$work/p"
dir="$work/p5000"
mkdir -p "$dir"
(cd "$dir" && seq -f 'f%06g.dat' 1 5000 | xargs touch)
tol() { run_cd "$dir" "$dir" 'F\\*.XYZ\rX'; }
peer() { timed find "$dir" -iname '*.xyz'; }
unset -f prepare
runs=$percentile_runs measure tol peer
add_percentile "'F' through 5000 files" "find"
rm -rf "$dir"
c="$work/pz/c"
mkdir -p "$c" "$work/pz/out" "$work/pz/peer"
cp "$work/members/a1.arc" "$c/"
tol() { run_cd "$c" "$work/pz/out" 'ZW*.*\rMD:\rZX'; }
peer() { in_dir "$work/pz/peer" timed arc x "$c/a1.arc" </dev/null; }
prepare() { rm -f "$work/pz/out"/* "$work/pz/peer"/*; }
runs=$percentile_runs measure tol peer
add_percentile "zoom 'M' 125 members" "arc x"
rm -rf "$work/pz"

echo "files of $FILE_BYTES bytes; best of $runs runs"
print_rows "${rows[@]}"
# The cost per file (per member, per file of the directory) at each size
# against the smallest size of its group; for "into", "tiny" and 'E' the work is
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
        fixed = (g == "into" || g == "tiny" || g == "E")
        per_a = fixed ? ta : ta / a
        per_b = fixed ? tb : tb / b
        printf "growth %-5s %6s -> %-6s %s %.2f\n", g, a, b, (fixed ? "time" : "per file"), (per_a > 0 ? per_b / per_a : 0)
    }'
done
if [ "${#calls[@]}" -gt 0 ]; then printf '%s\n' "${calls[@]}"; fi
printf '%s\n' "${percentiles[@]}"
