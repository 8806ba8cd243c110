#!/usr/bin/env bash
# Taking every file out of a full D81 (296 SEQ files of 1,000 bytes, made by cc1541), on tmpfs:
# "textconvert --copy -d out image.d81/NAME ..." with all 296 names beside "cbmconvert -N -d
# image.d81", in one run, alternating, each into an empty folder; and "textconvert --list" of a
# T64 tape of 16,000 files of one name beside one of 16,000 different names. Prints the median
# wall time of each and its ratio to its peer.
# Usage: bench/bench_image_extract.sh [textconvert binary] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build/textconvert}")"
runs="${2:-5}"
for tool in cc1541 cbmconvert python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: nothing to measure"; exit 0; }
done
work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

arguments=()
names=()
for ((i = 0; i < 296; i++)); do
    head -c 1000 /dev/urandom >"src$i"
    arguments+=(-T SEQ -f "file$i" -w "src$i")
    names+=("disk.d81/file$i")
done
cc1541 -m "${arguments[@]}" disk.d81 >/dev/null
rm -f src*

# Two tapes by the T64 layout: 16,000 SEQ files of one name, and of 16,000 names.
python3 - <<'EOF'
import struct
def tape(path, names):
    count = len(names)
    head = b"C64S tape image file".ljust(32, b"\0") + struct.pack("<HHHH", 0x101, count, count, 0)
    head += b"BENCH".ljust(24, b" ")
    data_at = 64 + 32 * count
    entries = bytearray()
    for i, name in enumerate(names):
        entries += struct.pack("<BBHHHII", 1, 0x81, 0x1000, 0x1001, 0, data_at + i, 0)
        entries += name.ljust(16, b" ")
    open(path, "wb").write(head + entries + b"x" * count)
tape("same.t64", [b"SAME"] * 16000)
tape("different.t64", [b"F%d" % i for i in range(16000)])
EOF

declare -A commands=(
    [textconvert]="mkdir out && $bin --copy -d out ${names[*]}"
    [cbmconvert]="mkdir out && cd out && cbmconvert -N -d ../disk.d81"
    [list-same]="$bin --list same.t64"
    [list-different]="$bin --list different.t64"
)
order=(cbmconvert textconvert list-different list-same)
declare -A times
for ((i = 0; i < runs; i++)); do
    for name in "${order[@]}"; do
        rm -rf out
        start=$(date +%s%N)
        bash -c "${commands[$name]} >/dev/null 2>&1"
        times[$name]+="$(( ($(date +%s%N) - start) / 1000 )) "
    done
done
# Both take out all 296 files.
for name in textconvert cbmconvert; do
    rm -rf out
    bash -c "${commands[$name]} >/dev/null 2>&1"
    [[ $(ls "$work/out" | wc -l) -eq 296 ]] || { echo "$name did not take out 296 files"; exit 1; }
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
row() {
    local t peer
    t="$(median "${times[$1]}")"
    peer="$(median "${times[$2]}")"
    printf '%-16s %10.4f %10.2f  (beside %s)\n' "$1" "$(awk -v t="$t" 'BEGIN {print t / 1e6}')" \
        "$(awk -v a="$t" -v b="$peer" 'BEGIN {print (b > 0 ? a / b : 0)}')" "$2"
}
printf '%-16s %10s %10s\n' command "median s" ratio
row cbmconvert cbmconvert
row textconvert cbmconvert
row list-different list-different
row list-same list-different
