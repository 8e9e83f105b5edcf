#!/usr/bin/env bash
# Member extraction with 'C' in zoom mode, at three sizes (SIZES="1 10 100"
# in MB), of text and of binary records: the member stored crunched
# (method 8, `arc a`) and squashed (method 9, `arc aq`) against `arc x` and
# nomarch on the same archives; and a squeezed member (method 4) against
# 'Q U' of the same squeezed stream as a file (the member is the squeezed
# file's node table and data, under arc's CRC of the text). Every output is
# compared with its source first. After the table, the growth of the time
# per MB between sizes.
# Usage: bench/arc_bench.sh [path/to/tolvane] (RUNS=n sets the run count)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
bench_start build-rel/tolvane "${1:-}" arc nomarch
sizes=${SIZES:-"1 10 100"}

# Drive C: of each extraction holds the archive A.ARC (entry 1) and the
# directory OUT; that of the unsqueeze the squeezed A.TQT and OUT; the
# peers extract into a directory of their own.
mkdir -p "$work/src" "$work/peer"
for dir in crunch squash squeezed usq; do mkdir -p "$work/$dir/out"; done
tol_extract() { run_tolvane "$work/$archive" 'ZCout\rZX'; }
arc_extract() { in_dir "$work/peer" timed arc x "$work/$archive/a.arc"; }
nomarch_extract() { in_dir "$work/peer" timed nomarch "$work/$archive/a.arc"; }
tol_unsqueeze() { run_tolvane "$work/usq" 'TQUout\rX'; }
prepare() { rm -f "$work"/*/out/* "$work"/peer/*; }
check() {   # file: the extracted copy of the source
    cmp -s "$work/src/$member" "$1" || { echo "$1 differs from the $kind source" >&2; exit 1; }
}
method_of() { arc v "$1" | awk -v m="$member" '$1 == m { print $3 }'; }

# The squeezed member of the same stream as the squeezed file a.tqt: the
# file without magic, checksum, name and trailer, in a header that takes
# the text's CRC from the crunched archive.
wrap_squeezed() {   # squeezed file, archive holding the source, new archive
    python3 - "$@" <<'PY'
import struct, sys
sq = open(sys.argv[1], 'rb').read()
end = sq.index(b'\0', 4)
body = sq[end + 1:-8]
ref = open(sys.argv[2], 'rb').read()
date, time, crc, length = struct.unpack_from('<HHHI', ref, 19)
header = bytes([0x1A, 4]) + ref[2:15] + struct.pack('<IHHHI', len(body), date, time, crc, length)
open(sys.argv[3], 'wb').write(header + body + b'\x1a\x00')
PY
}

rows=()
growth=()
for kind in text binary; do
    member=$([ "$kind" = text ] && echo a.txt || echo a.bin)
    for size_mb in $sizes; do
        rm -f "$work"/src/* "$work"/*/a.arc "$work"/usq/a.tqt
        "make_$kind" $((size_mb * 1000 * 1000)) "$work/src/$member"
        (cd "$work/src" && arc a "$work/crunch/a.arc" "$member" >/dev/null && arc aq "$work/squash/a.arc" "$member" >/dev/null)
        for archive in crunch squash; do
            stowage=$(method_of "$work/$archive/a.arc")
            for extract in tol_extract arc_extract nomarch_extract; do
                prepare
                $extract >/dev/null 2>&1
                if [ "$extract" = tol_extract ]; then check "$work/$archive/out/$member"; else check "$work/peer/$member"; fi
            done
            measure tol_extract arc_extract nomarch_extract
            what="extract $size_mb MB $kind ${stowage,,}"
            rows+=("$(row_of "$what (arc x)" 0 1)" "$(row_of "$what (nomarch)" 0 2)")
            growth+=("extract $kind ${stowage,,}|$size_mb|${best_ms[0]}")
        done
        [ "$kind" = text ] || continue
        # Method 4: the program's own squeezed stream, as a member and as a file.
        cp "$work/src/$member" "$work/squeezed/a.txt"
        (cd "$work/squeezed" && printf 'TQSout\rX' | TOLVANE_DRIVE_C="$work/squeezed" "$tolvane" >/dev/null)
        mv "$work/squeezed/out/a.tqt" "$work/usq/a.tqt"
        rm -f "$work/squeezed/a.txt"
        wrap_squeezed "$work/usq/a.tqt" "$work/crunch/a.arc" "$work/squeezed/a.arc"
        [ "$(method_of "$work/squeezed/a.arc")" = Squeezed ] || { echo "the squeezed member is not method 4" >&2; exit 1; }
        archive=squeezed
        prepare
        tol_extract >/dev/null 2>&1
        check "$work/squeezed/out/$member"
        tol_unsqueeze >/dev/null 2>&1
        check "$work/usq/out/$member"
        # The two run the same decoder and differ by about a hundredth,
        # less than the spread of five runs on a busy machine: three times
        # the runs, and ten times that again at 1 MB, where a run lasts a
        # few milliseconds.
        runs=$((3 * runs * (size_mb < 10 ? 10 : 1))) measure tol_extract tol_unsqueeze
        rows+=("$(row_of "extract $size_mb MB text squeezed (Q U)" 0 1)")
        growth+=("extract text squeezed|$size_mb|${best_ms[0]}")
    done
done
echo "sizes: $sizes MB; best of $runs runs"
print_rows "${rows[@]}"
print_growth "${growth[@]}"
