#!/usr/bin/env bash
# -d on a real ext4 disk: "textconvert --copy -d OUT" of the 296 files of a full D81 directory
# (made by cc1541) beside "cbmconvert -N -d" extracting the same files from the same image,
# which does not sync, in one run, alternating, each into an empty folder. textconvert syncs
# once for the whole command; the difference is the cost of that one sync. Prints the median
# wall time of each and the ratio. The disk is an ext4 image file loop-mounted in a scratch
# folder (needs root); without root the scratch folder's own file system is used, and said.
# Usage: bench/bench_directory_sync.sh [textconvert binary] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build/textconvert}")"
runs="${2:-5}"
work="$(mktemp -d)"
disk="$work/disk"
mkdir -p "$disk" "$work/files"
mounted=0
cleanup() {
    if [ "$mounted" = 1 ]; then umount "$disk"; fi
    rm -rf "$work"
}
trap cleanup EXIT
if [ "$(id -u)" = 0 ] && truncate -s 256M "$work/ext4.img" &&
    mkfs.ext4 -q -F "$work/ext4.img" && mount -o loop "$work/ext4.img" "$disk"; then
    mounted=1
    echo "on a loop-mounted ext4 disk"
else
    echo "on $(stat -f -c %T "$disk") (not root: no ext4 disk of its own)"
fi

# 296 files, the most a D81 directory holds, of 2,000 bytes each.
args=(-m -n bench -i 01)
for ((i = 1; i <= 296; i++)); do
    name="$(printf 'file%03d' "$i")"
    head -c 2000 /dev/urandom | tr '\000-\377' 'A-Za-z0-9 \r' >"$work/files/$name"
    args+=(-T SEQ -f "$name" -w "$work/files/$name")
done
(cd "$work" && cc1541 "${args[@]}" bench.d81 >/dev/null)
paths=()
for ((i = 1; i <= 296; i++)); do paths+=("$work/bench.d81/$(printf 'file%03d' "$i").seq"); done

declare -A times
for ((r = 0; r < runs; r++)); do
    for name in textconvert cbmconvert; do
        out="$disk/$name-$r"
        mkdir "$out"
        sync
        if [ "$name" = textconvert ]; then
            t="$( { /usr/bin/time -f '%e' "$bin" --copy -d "$out" "${paths[@]}" >/dev/null; } 2>&1)"
        else
            t="$( { cd "$out" && /usr/bin/time -f '%e' cbmconvert -N -d "$work/bench.d81" >/dev/null; } 2>&1)"
        fi
        [ "$(ls "$out" | wc -l)" = 296 ] || { echo "$name wrote $(ls "$out" | wc -l) files" >&2; exit 1; }
        times[$name]+="${t##*$'\n'} "
    done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
peer="$(median "${times[cbmconvert]}")"
printf '%-12s %10s %12s\n' command "median s" "vs cbmconvert"
for name in textconvert cbmconvert; do
    t="$(median "${times[$name]}")"
    printf '%-12s %10.3f %12.2f\n' "$name" "$t" "$(awk -v a="$t" -v b="$peer" 'BEGIN {print (b > 0 ? a / b : 0)}')"
done
