# Helpers shared by the benchmark scripts (sourced, not run): timing of the
# best of several runs and the peak memory of a run, the result table line,
# and a deterministic text generator for the codec inputs. Nothing here
# builds the program; every script takes its path as $1.

# Best of $runs runs of each of the commands given (shell functions without
# arguments), timed by the shell's own clock in microseconds (no process
# is started for it), run in turn (Tolvane, its peer, Tolvane, ...) so that a busy
# machine weighs on all of them alike: best_us[i] is the best wall time in
# microseconds of command i, best_ms[i] the same in whole milliseconds,
# median_us[i] and p90_us[i] the median and the 90th percentile of its
# runs. Then each command runs once more under
# /usr/bin/time (see `timed`), untimed: best_kb[i] is the peak resident set
# in KB of that run. `prepare`, when the caller defines it, runs untimed
# before every run (to remove the last run's output).
measure() {
    local start end us i cmd
    local -a all_us=()
    best_us=()
    best_ms=()
    best_kb=()
    median_us=()
    p90_us=()
    for _ in $(seq 1 "$runs"); do
        for i in $(seq 0 $(($# - 1))); do
            cmd=${*:$((i + 1)):1}
            if declare -F prepare >/dev/null; then prepare; fi
            start=${EPOCHREALTIME//[!0-9]/}
            if ! "$cmd" >/dev/null 2>&1; then
                echo "benchmark command failed: $cmd" >&2
                exit 1
            fi
            end=${EPOCHREALTIME//[!0-9]/}
            us=$((end - start))
            if [ -z "${best_us[i]:-}" ] || [ "$us" -lt "${best_us[i]}" ]; then best_us[i]=$us; fi
            all_us[i]="${all_us[i]:-} $us"
        done
    done
    for i in "${!best_us[@]}"; do
        best_ms[i]=$((best_us[i] / 1000))
        # The nearest ranks: the run half the runs are not slower than, and
        # the one nine tenths are not.
        read -r median_us[i] p90_us[i] < <(printf '%s\n' ${all_us[i]} | sort -n |
            awk '{ t[NR] = $1 } END { m = int((NR + 1) / 2); p = int((9 * NR + 9) / 10); if (p > NR) p = NR; print t[m], t[p] }')
    done
    memfile=$(mktemp)
    for i in $(seq 0 $(($# - 1))); do
        cmd=${*:$((i + 1)):1}
        if declare -F prepare >/dev/null; then prepare; fi
        echo - > "$memfile"
        "$cmd" >/dev/null 2>&1 || true
        best_kb[i]=$(tail -1 "$memfile")
    done
    rm -f "$memfile"
    memfile=
}

# Runs one program, Tolvane or a peer, the same way for both: directly in a
# timed run, and under /usr/bin/time in the run that `measure` takes the
# peak memory from (/usr/bin/time adds some milliseconds to a start, as
# much as a small job takes, the same for both, which would bring every
# ratio of small jobs towards 1).
timed() {
    if [ -n "${memfile:-}" ]; then
        /usr/bin/time -o "$memfile" -f '%M' "$@"
    else
        "$@"
    fi
}

# What every script starts with: the program to time ($2, else the
# release build $1), the run count (RUNS, 5 by default), each peer named
# after them installed, and a scratch directory $work removed at exit.
bench_start() {   # default_program program_or_empty [peer...]
    tolvane=$(realpath "${2:-$1}")
    runs=${RUNS:-5}
    [ -x "$tolvane" ] || { echo "no program at $tolvane (build it first)" >&2; exit 1; }
    local peer
    for peer in "${@:3}"; do
        command -v "$peer" >/dev/null || { echo "$peer is not installed" >&2; exit 1; }
    done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# The result table, in the column layout that every script prints and
# bench/run collects: the measure (its peer named in parentheses), the best
# times of Tolvane and of the peer, their ratio and Tolvane's peak memory.
# The ratio is that of the times in microseconds where the row has them
# (a job of a few milliseconds is not measured to the millisecond).
table_header() {
    printf '%-40s %10s %10s %8s %12s\n' measure tolvane_ms peer_ms ratio peak_kb
}

table_row() {   # measure tolvane_ms peer_ms peak_kb [tolvane_us peer_us]
    local ratio
    ratio=$(awk -v a="${5:-$2}" -v b="${6:-$3}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    printf '%-40s %10s %10s %8s %12s\n' "$1" "$2" "$3" "$ratio" "$4"
}

# The row of the last `measure` for command i against command j, as
# print_rows takes it.
row_of() {   # measure i j
    echo "$1|${best_ms[$2]}|${best_ms[$3]}|${best_kb[$2]}|${best_us[$2]}|${best_us[$3]}"
}

# The table of the rows collected as
# "measure|tolvane_ms|peer_ms|peak_kb[|tolvane_us|peer_us]".
print_rows() {   # row...
    local row m t p kb tu pu
    table_header
    for row in "$@"; do
        IFS='|' read -r m t p kb tu pu <<<"$row"
        table_row "$m" "$t" "$p" "$kb" $tu $pu
    done
}

# About `bytes` bytes of text in CR LF lines of up to 70 characters: words
# of a fixed vocabulary drawn with Zipf-like weights, some capitals,
# punctuation and numbers. The same every time (fixed seed).
make_text() {   # bytes file
    python3 - "$1" <<'PY' | head -c "$1" > "$2"
import random, sys
size = int(sys.argv[1])
rnd = random.Random(1987)
letters = 'etaoinshrdlcumwfgypbvkjxqz'
freq = [12.7, 9.1, 8.2, 7.5, 7.0, 6.7, 6.3, 6.1, 6.0, 4.3, 4.0, 2.8, 2.8,
        2.4, 2.4, 2.2, 2.0, 2.0, 1.9, 1.5, 1.0, 0.8, 0.2, 0.2, 0.1, 0.1]
vocab = [''.join(rnd.choices(letters, freq, k=rnd.randint(1, 10))) for _ in range(6000)]
weights = [1.0 / (i + 1) for i in range(len(vocab))]
written = 0
out = sys.stdout
while written < size:
    parts, line = [], 0
    for w in rnd.choices(vocab, weights, k=20000):
        r = rnd.random()
        if r < 0.05:
            w = w.capitalize()
        elif r < 0.11:
            w += rnd.choice(',.;:')
        elif r < 0.12:
            w = str(rnd.randint(0, 99999))
        parts.append(w)
        line += len(w) + 1
        if line > 64:
            parts.append('\r\n')
            line = 0
        else:
            parts.append(' ')
    chunk = ''.join(parts)
    out.write(chunk)
    written += len(chunk)
PY
}

# A timed run starts no process but the program's own (and /usr/bin/time):
# a subshell or a pipe would cost a run about a millisecond, more than the
# program spends on a small job, and the peers are started without one.
# So the keys come from a file and the working directory is changed in this
# shell.

# The file that holds `keys` with their printf escapes (such as \r)
# resolved, in REPLY; written into $work at the first use of those keys in
# this shell (every script calls its commands once before it times them).
declare -A key_files=()
key_file() {   # keys
    if [ -z "${key_files[$1]:-}" ]; then
        key_files[$1]="$work/keys.${#key_files[@]}"
        printf '%b' "$1" > "${key_files[$1]}"
    fi
    REPLY=${key_files[$1]}
}

# Runs a command in `dir`, then comes back, without a subshell.
in_dir() {   # dir command [argument...]
    local back=$PWD status=0
    cd "$1" || return 1
    shift
    "$@" || status=$?
    cd "$back" || return 1
    return "$status"
}

# Runs Tolvane (timed) on drive C: = `dir`, also the working directory,
# with `keys` as the console script (see key_file).
run_tolvane() {   # dir keys
    key_file "$2"
    TOLVANE_DRIVE_C="$1" TZ=UTC in_dir "$1" timed "$tolvane" < "$REPLY"
}

# About `bytes` bytes of binary records, 32 bytes each: a counter, small
# counts, kinds from a short list, a drifting double, a scaled delta and a
# zero-padded name from a list of 200 (some stretches use only the first
# 20). Packs to about half, like program data. The same every time.
make_binary() {   # bytes file
    python3 - "$1" > "$2" <<'PY'
import random, struct, sys
size = int(sys.argv[1])
rnd = random.Random(2024)
names = [bytes(rnd.choice(b'abcdefghijklmnopqrstuvwxyz_') for _ in range(rnd.randint(3, 12))).ljust(12, b'\0')
         for _ in range(200)]
record = struct.Struct('<IHBBdi12s')
out, total, n, value = [], 0, 0, 0.0
while total < size:
    k = 4096
    counts = rnd.choices(range(1000), k=k)
    kinds = rnd.choices((1, 1, 2, 3, 4, 7, 8), k=k)
    steps = [rnd.gauss(0, 1) for _ in range(k)]
    deltas = rnd.choices(range(-50, 51), k=k)
    picks = rnd.choices(names[:rnd.choice((20, 60, 200))], k=k)
    parts = []
    for i in range(k):
        n += 1
        value += steps[i]
        parts.append(record.pack(n, counts[i], kinds[i], 0, round(value, 2), deltas[i] * 16, picks[i]))
    chunk = b''.join(parts)
    out.append(chunk)
    total += len(chunk)
sys.stdout.buffer.write(b''.join(out)[:size])
PY
}

# Growth of the cost per MB between sizes: each argument is
# "measure|size in MB|ms", in the order measured; for each measure, every
# size after its first is set against the one before it (1.00: the time per
# MB stays the same).
print_growth() {
    printf '%s\n' "$@" | awk -F'|' '
        {
            if ($1 in last) printf "growth %-36s %4s -> %-4s MB per MB %.2f\n", $1, size[$1], $2, (ms[$1] > 0 ? ($3 / $2) / (ms[$1] / size[$1]) : 0)
            last[$1] = 1; size[$1] = $2; ms[$1] = $3
        }'
}
