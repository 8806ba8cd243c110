#!/usr/bin/env bash
# The command line on 1 GiB: "textconvert --to-ascii FILE >/dev/null" beside "cat FILE" and GNU
# tr doing the same byte map, in one run, alternating, from a warm page cache; and the same
# conversion with -o into a file that has a second hard link, which is written in place through
# a temporary file. Prints the median wall time of each, its ratio to cat, and each one's peak
# memory (GNU time's maximum resident set size).
# Usage: bench/bench_command_line.sh [textconvert binary] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build/textconvert}")"
runs="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/one-gib.seq"
head -c $((1 << 30)) /dev/urandom >"$file"
cat "$file" >/dev/null
: >"$work/linked.txt"
ln "$work/linked.txt" "$work/twin.txt"

declare -A commands=(
    [cat]="cat $file"
    [tr]="tr A-Z\\201-\\377 a-z\\001-\\177 <$file"
    [textconvert]="$bin --to-ascii $file"
    [in-place]="$bin --to-ascii $file -o $work/linked.txt"
)
order=(cat tr textconvert in-place)
declare -A times memory
for ((i = 0; i < runs; i++)); do
    for name in "${order[@]}"; do
        out="$(/usr/bin/time -f '%e %M' bash -c "exec ${commands[$name]} >/dev/null" 2>&1)"
        times[$name]+="${out%% *} "
        memory[$name]+="${out##* } "
    done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cat_time="$(median "${times[cat]}")"
printf '%-12s %10s %10s %14s\n' command "median s" "vs cat" "peak memory"
for name in "${order[@]}"; do
    t="$(median "${times[$name]}")"
    m="$(median "${memory[$name]}")"
    printf '%-12s %10.3f %10.2f %11d KiB\n' "$name" "$t" "$(awk -v a="$t" -v b="$cat_time" 'BEGIN {print (b > 0 ? a / b : 0)}')" "$m"
done
