#!/usr/bin/env bash
# Squeeze ('T', then 'Q' S into a directory) and unsqueeze ('Q' U) of a
# text at three sizes (SIZES="1 10 100" in MB). Squeezing is set against
# gzip -6. Unsqueezing is set against gzip -dc of a deflate stream of the
# same text coded with Huffman codes alone (zlib's Z_HUFFMAN_ONLY, made by
# python3): like a squeezed file it is a Huffman code over single bytes, so
# both decoders do the same kind of work; an ordinary gzip -6 stream
# decodes most of its bytes as copies of earlier ones and measures
# something else. Unsqueezing is also set against zstd -d of the same text
# packed by zstd at its default level. The round trips must give the text
# back before anything is timed. After the table, the growth of the time
# per MB between sizes.
# Usage: bench/squeeze_bench.sh [path/to/tolvane] (RUNS=n sets the run count)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.bash"
bench_start build-rel/tolvane "${1:-}" gzip zstd
sizes=${SIZES:-"1 10 100"}

# Drive C: of the squeeze holds the text A.TXT (entry 1) and the directory
# OUT; that of the unsqueeze the squeezed A.TQT and OUT.
mkdir -p "$work/sq/out" "$work/usq/out"
tol_squeeze() { run_tolvane "$work/sq" 'TQSout\rX'; }
tol_unsqueeze() { run_tolvane "$work/usq" 'TQUout\rX'; }
gzip_pack() { timed gzip -6 -c "$work/sq/a.txt" > "$work/out.gz"; }
gzip_unpack() { timed gzip -dc "$work/a.huff.gz" > "$work/out.txt"; }
zstd_unpack() { timed zstd -dcq "$work/a.zst" > "$work/out.zst.txt"; }
prepare() { rm -f "$work/sq/out/a.tqt" "$work/usq/out/a.txt" "$work/out.gz" "$work/out.txt" "$work/out.zst.txt"; }

rows=()
growth=()
for size_mb in $sizes; do
    make_text $((size_mb * 1000 * 1000)) "$work/sq/a.txt"
    python3 - "$work/sq/a.txt" "$work/a.huff.gz" <<'PY'
import sys, zlib
data = open(sys.argv[1], 'rb').read()
# wbits 31: a gzip stream, as gzip -dc reads it.
packer = zlib.compressobj(9, zlib.DEFLATED, 31, 9, zlib.Z_HUFFMAN_ONLY)
open(sys.argv[2], 'wb').write(packer.compress(data) + packer.flush())
PY
    zstd -qf "$work/sq/a.txt" -o "$work/a.zst"
    prepare
    tol_squeeze >/dev/null
    [ -s "$work/sq/out/a.tqt" ] || { echo "no squeezed file was written" >&2; exit 1; }
    cp "$work/sq/out/a.tqt" "$work/usq/a.tqt"
    tol_unsqueeze >/dev/null
    cmp -s "$work/sq/a.txt" "$work/usq/out/a.txt" || { echo "the round trip differs from the text" >&2; exit 1; }
    gzip_unpack
    cmp -s "$work/sq/a.txt" "$work/out.txt" || { echo "the Huffman-only stream does not give the text back" >&2; exit 1; }
    zstd_unpack
    cmp -s "$work/sq/a.txt" "$work/out.zst.txt" || { echo "the zstd stream does not give the text back" >&2; exit 1; }
    echo "$size_mb MB text: squeezed $(stat -c %s "$work/usq/a.tqt") bytes, Huffman-only deflate $(stat -c %s "$work/a.huff.gz") bytes, zstd $(stat -c %s "$work/a.zst") bytes"
    measure tol_squeeze gzip_pack tol_unsqueeze gzip_unpack zstd_unpack
    rows+=("$(row_of "squeeze $size_mb MB text (gzip -6)" 0 1)"
           "$(row_of "unsqueeze $size_mb MB text (gzip -dc Huffman)" 2 3)"
           "$(row_of "unsqueeze $size_mb MB text (zstd -d)" 2 4)")
    growth+=("squeeze text|$size_mb|${best_ms[0]}" "unsqueeze text|$size_mb|${best_ms[2]}")
done
echo "best of $runs runs"
print_rows "${rows[@]}"
print_growth "${growth[@]}"
