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
. "$root/bench/paired_timing.sh"

bytes="$work/random.seq"
text="$work/random.txt"
head -c $((16 << 20)) /dev/urandom >"$bytes"
"$bin" --to-text "$bytes" >"$text"
"$bin" --from-text "$text" | cmp - "$bytes"
pairedRuns "$runs" "$bin" --from-text "$text" -- "$bin" --to-text "$bytes"
printf '16 MiB of random PETSCII, %d bytes as text\n' "$(stat -c %s "$text")"
printf '%-12s %12s %12s %14s %6s\n' "" "--from-text" "--to-text" "median ratio" goal
printf '%-12s %11.4fs %11.4fs %14.2f %6s\n' random "$(median "$firstTimes")" \
    "$(median "$secondTimes")" "$(median "$ratios")" "$goal"
