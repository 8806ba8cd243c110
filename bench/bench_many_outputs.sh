#!/usr/bin/env bash
# The memory of -d over many outputs: "textconvert --copy -d OUT" of 1, 16,000 and 64,000
# entries of a T64 tape of 64,000 one-line files (made by bench_many_entry_tape), and of as many
# one-line files in a folder, each into an empty folder, alternating. Prints the median peak
# memory of each (GNU time's maximum resident set size), what each output adds to the run of
# one, the goal beside the runs of 64,000 (a peak within 40 MB), and the median wall time.
# The run of one output from the tape holds the tape's listing, which every run of it needs
# however few files it writes: the growth beyond it is what -d keeps for each file.
# The files and the outputs are in a folder on tmpfs (/dev/shm), so that the safe save's syncs
# cost nothing and the times are the program's own. Given a second binary (an earlier build),
# each run of it follows the same run of the first, and its figures are printed beside them.
# Usage: bench/bench_many_outputs.sh [textconvert binary] [runs] [earlier binary]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build/textconvert}")"
runs="${2:-3}"
builds=(this)
declare -A binaries=([this]="$bin")
if [ -n "${3:-}" ]; then
    builds+=(earlier)
    binaries[earlier]="$(realpath "$3")"
fi
# The tape maker of the binary's build, else of this checkout's (to measure another build).
tape_maker="$(dirname "$bin")/bench/bench_many_entry_tape"
[ -x "$tape_maker" ] || tape_maker="$root/build/bench/bench_many_entry_tape"
[ -x "$tape_maker" ] || { echo "no bench_many_entry_tape: build the benchmarks" >&2; exit 1; }
work="$(mktemp -d -p /dev/shm)"
trap 'rm -rf "$work"' EXIT
cd "$work"

most=64000
goal_kib=$((40 * 1024))
"$tape_maker" "$most" tape.t64
mkdir files
for ((i = 0; i < most; i++)); do
    printf -v name 'f%05d' "$i"
    printf 'LINE %d\r' "$i" >"files/$name.seq"
done
# The names each run is given, relative to the work folder so that 64,000 fit on a command line.
entries=() plain=()
for ((i = 0; i < most; i++)); do
    printf -v name 'F%05d' "$i"
    entries+=("tape.t64/$name")
    printf -v name 'f%05d' "$i"
    plain+=("files/$name.seq")
done

counts=(1 16000 64000)
declare -A memory times
for ((r = 0; r < runs; r++)); do
    for count in "${counts[@]}"; do
        for kind in tape files; do
            if [ "$kind" = tape ]; then
                names=("${entries[@]:0:count}")
            else
                names=("${plain[@]:0:count}")
            fi
            for build in "${builds[@]}"; do
                rm -rf out && mkdir out
                /usr/bin/time -f '%M %e' -o measured "${binaries[$build]}" --copy -d out "${names[@]}"
                written="$(find out -type f | wc -l)"
                [ "$written" = "$count" ] ||
                    { echo "$build $kind $count: wrote $written files" >&2; exit 1; }
                read -r kib seconds <measured
                memory[$build-$kind-$count]+="$kib "
                times[$build-$kind-$count]+="$seconds "
            done
        done
    done
done
cmp <("$bin" --copy tape.t64/F63999) out/f63999.seq

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-8s %-6s %8s %14s %16s %14s %9s\n' build input outputs "peak memory" "per output" goal \
    "median s"
for kind in tape files; do
    for build in "${builds[@]}"; do
        one="$(median "${memory[$build-$kind-1]}")"
        for count in "${counts[@]}"; do
            m="$(median "${memory[$build-$kind-$count]}")"
            t="$(median "${times[$build-$kind-$count]}")"
            per="" goal="" verdict=""
            if [ "$count" -gt 1 ]; then
                per="$(awk -v m="$m" -v o="$one" -v n="$count" \
                    'BEGIN {printf "%.0f bytes", (m - o) * 1024 / (n - 1)}')"
            fi
            if [ "$count" = "$most" ]; then
                goal="$goal_kib KiB"
                verdict="$(awk -v m="$m" -v g="$goal_kib" 'BEGIN {printf "%.2f of it", m / g}')"
            fi
            printf '%-8s %-6s %8d %10d KiB %16s %14s %9.2f %s\n' "$build" "$kind" "$count" "$m" \
                "$per" "$goal" "$t" "$verdict"
        done
    done
done
