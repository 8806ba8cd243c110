#!/usr/bin/env bash
# --to-unicode beside its floor, bench_unicode_table_writer: a plain program writing the same
# bytes from a table of UTF-8 made once. Random PETSCII of 16 MiB and 128 MiB on tmpfs
# (/dev/shm), read from a warm page cache, output to /dev/null; both outputs are first compared
# once, byte for byte. The two run in pairs, in turn, and the ratio of each pair's wall times
# is taken; prints the median time of each and the median of the ratios.
# Usage: bench/bench_unicode_command_line.sh [build folder] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
runs="${2:-9}"
bin="${TEXTCONVERT:-$build/textconvert}"
floor="$build/bench/bench_unicode_table_writer"
work="$(mktemp -d -p /dev/shm)"
trap 'rm -rf "$work"' EXIT
. "$root/bench/paired_timing.sh"

printf '%-8s %12s %12s %14s\n' input "textconvert" "table" "median ratio"
for mib in 16 128; do
    file="$work/in-$mib.seq"
    head -c $((mib << 20)) /dev/urandom >"$file"
    "$bin" --to-unicode "$file" >"$work/ours.txt"
    "$floor" "$file" >"$work/floor.txt"
    cmp "$work/ours.txt" "$work/floor.txt"
    rm "$work/ours.txt" "$work/floor.txt"
    pairedRuns "$runs" "$bin" --to-unicode "$file" -- "$floor" "$file"
    printf '%-8s %11.4fs %11.4fs %14.2f\n' "${mib}MiB" "$(median "$firstTimes")" \
        "$(median "$secondTimes")" "$(median "$ratios")"
done
