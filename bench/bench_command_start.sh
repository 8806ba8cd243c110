#!/usr/bin/env bash
# What a command costs before it reads a byte: "textconvert --help", "--list" of a D64 and
# "--to-ascii" of an empty file, each beside a program that links Qt Core alone, makes its
# application and prints one line (bench_core_floor). Each round times a batch of runs of the
# floor and then of each command, in turn; the figure is the median over the rounds of each
# command's ratio to the floor of its round, as this machine's speed drifts from one moment to
# the next by more than the difference measured. Prints the median time of a run of each too.
# Usage: bench/bench_command_start.sh [textconvert binary] [floor binary] [rounds] [batch]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build/textconvert}")"
floor="$(realpath "${2:-$root/build/bench/bench_core_floor}")"
rounds="${3:-21}"
batch="${4:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
: >"$work/empty.seq"
printf 'HELLO\r' >"$work/hello.seq"
command -v cc1541 >/dev/null || { echo "cc1541 is needed to make the D64" >&2; exit 1; }
(cd "$work" && cc1541 -q -n DISK -i 01 -T SEQ -f hello -w hello.seq disk.d64 >/dev/null)

names=(floor help list to-ascii)
declare -A commands=(
    [floor]="$floor"
    [help]="$bin --help"
    [list]="$bin --list $work/disk.d64"
    [to-ascii]="$bin --to-ascii $work/empty.seq"
)
# Every command must work before it is timed.
for name in "${names[@]}"; do
    ${commands[$name]} >/dev/null || { echo "$name failed: ${commands[$name]}" >&2; exit 1; }
done

# Milliseconds a run of the command takes, over a batch.
batchMs() {
    local start end i
    start=$EPOCHREALTIME
    for ((i = 0; i < batch; i++)); do $1 >/dev/null 2>&1 </dev/null; done
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" -v n="$batch" 'BEGIN {printf "%.4f", (e - s) * 1000 / n}'
}

declare -A times ratios
for ((r = 0; r < rounds; r++)); do
    floorMs="$(batchMs "${commands[floor]}")"
    times[floor]+="$floorMs "
    for name in "${names[@]:1}"; do
        ms="$(batchMs "${commands[$name]}")"
        times[$name]+="$ms "
        ratios[$name]+="$(awk -v a="$ms" -v b="$floorMs" 'BEGIN {printf "%.4f", a / b}') "
    done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-10s %12s %16s\n' command "median ms" "median of ratios"
printf '%-10s %12.3f %16s\n' floor "$(median "${times[floor]}")" 1
for name in "${names[@]:1}"; do
    printf '%-10s %12.3f %16.2f\n' "$name" "$(median "${times[$name]}")" "$(median "${ratios[$name]}")"
done
