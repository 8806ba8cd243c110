#!/usr/bin/env bash
# --from-unicode beside its floor, bench_unicode_table_reader: a plain program that decodes
# UTF-8 and looks each character's code up in an array. The text is what --to-unicode writes of
# random PETSCII without the set switch (every character of the upper case / graphics set, most
# of them three bytes long, a line end now and then), cut at a line end to about 16 MiB and
# 128 MiB, on tmpfs (/dev/shm), read from a warm page cache, output to /dev/null; both outputs
# are first compared once, byte for byte. The two run in pairs, in turn, and the ratio of each
# pair's wall times is taken; prints the median time of each, the median of the ratios and the
# goal.
# Usage: bench/bench_from_unicode_command_line.sh [build folder] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
runs="${2:-9}"
bin="${TEXTCONVERT:-$build/textconvert}"
floor="$build/bench/bench_unicode_table_reader"
goal=1.5
work="$(mktemp -d -p /dev/shm)"
trap 'rm -rf "$work"' EXIT
. "$root/bench/paired_timing.sh"

printf '%-8s %12s %12s %14s %6s\n' input "textconvert" "array" "median ratio" goal
for mib in 16 128; do
    file="$work/in-$mib.txt"
    # Random PETSCII writes about 1.9 bytes of text a code.
    head -c $((mib << 19)) /dev/urandom | tr -d '\016' >"$work/in.seq"
    "$bin" --to-unicode "$work/in.seq" >"$work/text.txt"
    while [ "$(stat -c %s "$work/text.txt")" -lt $((mib << 20)) ]; do
        head -c $((1 << 20)) /dev/urandom | tr -d '\016' >"$work/in.seq"
        "$bin" --to-unicode "$work/in.seq" >>"$work/text.txt"
    done
    head -c $((mib << 20)) "$work/text.txt" | LC_ALL=C sed '$d' >"$file"
    rm "$work/in.seq" "$work/text.txt"
    "$bin" --from-unicode "$file" >"$work/ours.seq"
    "$floor" "$file" >"$work/floor.seq"
    cmp "$work/ours.seq" "$work/floor.seq"
    rm "$work/ours.seq" "$work/floor.seq"
    pairedRuns "$runs" "$bin" --from-unicode "$file" -- "$floor" "$file"
    printf '%-8s %11.4fs %11.4fs %14.2f %6s\n' "${mib}MiB" "$(median "$firstTimes")" \
        "$(median "$secondTimes")" "$(median "$ratios")" "$goal"
done
