#!/usr/bin/env bash
# --from-text beside --to-text on the command line: 16 MiB of random PETSCII written as {names}
# by --to-text, and that text read back by --from-text, on tmpfs (/dev/shm), from a warm page
# cache, output to /dev/null; the text is first read back once and compared with the bytes.
# The two run in pairs, in turn, and the ratio of each pair's wall times is taken; prints the
# median time of each, the median of the ratios and the goal.
# Usage: bench/bench_named_text_command_line.sh [textconvert binary] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build/textconvert}")"
runs="${2:-9}"
goal=2
work="$(mktemp -d -p /dev/shm)"
trap 'rm -rf "$work"' EXIT

seconds() {
    local start end
    start="$EPOCHREALTIME"
    "$@" >/dev/null
    end="$EPOCHREALTIME"
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}'
}
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

bytes="$work/random.seq"
text="$work/random.txt"
head -c $((16 << 20)) /dev/urandom >"$bytes"
"$bin" --to-text "$bytes" >"$text"
"$bin" --from-text "$text" | cmp - "$bytes"
to="" from="" ratios=""
for ((i = 0; i < runs; i++)); do
    # Each pair in turn: the order alternates, so neither always runs on a cooler machine.
    if ((i % 2 == 0)); then
        a="$(seconds "$bin" --from-text "$text")"
        b="$(seconds "$bin" --to-text "$bytes")"
    else
        b="$(seconds "$bin" --to-text "$bytes")"
        a="$(seconds "$bin" --from-text "$text")"
    fi
    from+="$a " to+="$b "
    ratios+="$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f", a / b}') "
done
printf '16 MiB of random PETSCII, %d bytes as text\n' "$(stat -c %s "$text")"
printf '%-12s %12s %12s %14s %6s\n' "" "--from-text" "--to-text" "median ratio" goal
printf '%-12s %11.4fs %11.4fs %14.2f %6s\n' random "$(median "$from")" "$(median "$to")" \
    "$(median "$ratios")" "$goal"
