#!/usr/bin/env bash
# Runs every fuzz target for a given time on all cores, for use before a
# release: the targets one after another, each in libFuzzer's fork mode
# with a worker per core (every worker a process with scratch drives of
# its own), from its committed seeds and what earlier long runs found.
# That corpus is kept in <work>/corpus/<target>; crashing inputs go to
# <work>/crashes, and the script ends with status 1 when there are any.
# Usage: fuzz/run_long.sh <seconds per target> [work dir, default fuzz-work]
# (builds the targets in build-fuzz with clang when they are not there).
set -euo pipefail
seconds=${1:?usage: fuzz/run_long.sh <seconds per target> [work dir]}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
work=$(mkdir -p "${2:-fuzz-work}" && cd "${2:-fuzz-work}" && pwd)
build=$source_dir/build-fuzz
cores=$(nproc)

if [ ! -f "$build/CMakeCache.txt" ]; then
    CXX=clang++ cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_TESTS=OFF -DTOLVANE_FUZZ=ON
fi
cmake --build "$build" -j"$cores"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"
mkdir -p "$work/crashes"
status=0
for source in "$here"/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    name=${target#fuzz_}
    mkdir -p "$work/corpus/$name"
    echo "== $name: ${seconds}s on $cores cores" >&2
    # Each worker's temporary directory (and so its drives) lies under the scratch.
    if ! (cd "$scratch" && TMPDIR="$scratch/tmp" "$build/$target" -fork="$cores" -ignore_crashes=1 \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$work/crashes/$name-" \
            "$work/corpus/$name" "$here/corpus/$name" > "$work/$name.log" 2>&1); then
        echo "   $name did not run to its end: see $work/$name.log" >&2
        status=1
    fi
    grep -E '^#[0-9]+: cov: ' "$work/$name.log" | tail -1 >&2 || true
done
if compgen -G "$work/crashes/*" >/dev/null; then
    echo "crashing inputs in $work/crashes:" >&2
    ls "$work/crashes" >&2
    status=1
fi
exit $status
