#!/usr/bin/env bash
# Runs one fuzz target for a fixed time from its seed corpus; new inputs go
# to a scratch directory so the committed seeds stay as they are, and the
# target's scratch drives lie in it too.
# Usage: fuzz/run_fuzz.sh <target> <seed dir> <seconds>
set -euo pipefail
target=$1 seeds=$2 seconds=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus" "$scratch/tmp"
cd "$scratch"
TMPDIR="$scratch/tmp" "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    "$scratch/corpus" "$seeds"
