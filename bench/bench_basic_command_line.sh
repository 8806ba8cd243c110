#!/usr/bin/env bash
# The BASIC commands on the command line: --list-basic of a 40 KB program and --make-basic of its
# listing, both over 1,000 small programs in one -d run, and both over 1,000 programs of 35 KB
# (listings of 49 KB) in one -d run, each beside --copy of the same bytes, alternating, from a
# warm page cache.
# The files and the outputs are in a folder on tmpfs (/dev/shm), so that the safe save's sync
# costs nothing and the times are the program's own. Prints the median wall time of each, its ratio to
# the copy, the goal for that ratio where there is one, and each one's peak memory (GNU time's
# maximum resident set size).
# Usage: bench/bench_basic_command_line.sh [textconvert binary] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build/textconvert}")"
runs="${2:-5}"
work="$(mktemp -d -p /dev/shm)"
trap 'rm -rf "$work"' EXIT

# A listing of 1,000 lines that makes a program of about 40 KB, and a small one of 10 lines.
awk 'BEGIN { for (n = 10; n <= 10000; n += 10)
    printf "%d print\"{clr}{wht}hello\";a$(%d):for i=1 to 9:poke 53280,i:next\n", n, n % 7 }' \
    >"$work/big.txt"
head -n 10 "$work/big.txt" >"$work/small.txt"
# A program of about 35 KB with REM and DATA lines among the others.
awk 'BEGIN { for (n = 10; n <= 7200; n += 10) {
    if (n % 30 == 0) printf "%d rem *** part %d: {CBM-K}{SHIFT-*} graphics and words\n", n, n
    else if (n % 30 == 10)
        printf "%d data 1,2,\"abc\",%d,-5.5e3:read x,y$:if x>%d then gosub %d\n", n, n, n % 97, n + 10
    else printf "%d print\"{clr}{wht}hi\";a$(%d):for i=1 to 9:poke 53280,i:next:x=peek(%d)and 15\n", n, n % 7, n
    } }' >"$work/mid.txt"
"$bin" --make-basic "$work/big.txt" -o "$work/big.prg"
"$bin" --make-basic "$work/small.txt" -o "$work/small.prg"
"$bin" --make-basic "$work/mid.txt" -o "$work/mid.prg"
# The listing gives back the listing it was made from: the bench lists what it claims.
"$bin" --list-basic "$work/mid.prg" | cmp - "$work/mid.txt"
mkdir "$work/prgs" "$work/txts" "$work/mids" "$work/midtxts" "$work/out"
for ((i = 0; i < 1000; i++)); do
    cp "$work/small.prg" "$work/prgs/p$i.prg"
    cp "$work/small.txt" "$work/txts/p$i.txt"
    cp "$work/mid.prg" "$work/mids/m$i.prg"
    cp "$work/mid.txt" "$work/midtxts/m$i.txt"
done

declare -A commands=(
    [list-40k]="$bin --list-basic $work/big.prg"
    [copy-40k-prg]="$bin --copy $work/big.prg"
    [make-40k]="$bin --make-basic $work/big.txt"
    [copy-40k-txt]="$bin --copy $work/big.txt"
    [list-1000-d]="$bin --list-basic -d $work/out $work/prgs/*"
    [copy-1000-prg-d]="$bin --copy -d $work/out $work/prgs/*"
    [make-1000-d]="$bin --make-basic -d $work/out $work/txts/*"
    [copy-1000-txt-d]="$bin --copy -d $work/out $work/txts/*"
    [list-1000x35k-d]="$bin --list-basic -d $work/out $work/mids/*"
    [copy-1000x35k-d]="$bin --copy -d $work/out $work/mids/*"
    [make-1000x49k-d]="$bin --make-basic -d $work/out $work/midtxts/*"
    [copy-1000x49k-d]="$bin --copy -d $work/out $work/midtxts/*"
)
order=(list-40k copy-40k-prg make-40k copy-40k-txt list-1000-d copy-1000-prg-d make-1000-d
    copy-1000-txt-d list-1000x35k-d copy-1000x35k-d make-1000x49k-d copy-1000x49k-d)
declare -A baseline=([list-40k]=copy-40k-prg [make-40k]=copy-40k-txt
    [list-1000-d]=copy-1000-prg-d [make-1000-d]=copy-1000-txt-d
    [list-1000x35k-d]=copy-1000x35k-d [make-1000x49k-d]=copy-1000x49k-d)
declare -A goal=([make-1000x49k-d]=3)
declare -A times memory
for ((i = 0; i < runs; i++)); do
    for name in "${order[@]}"; do
        # Wall time to the microsecond: GNU time gives it to the hundredth of a second only.
        start="$EPOCHREALTIME"
        /usr/bin/time -f '%M' -o "$work/memory" bash -c "exec ${commands[$name]} >/dev/null"
        end="$EPOCHREALTIME"
        times[$name]+="$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}') "
        memory[$name]+="$(cat "$work/memory") "
    done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf 'program: %d bytes, listing: %d bytes; the 1,000: %d bytes each, listings %d bytes\n' \
    "$(stat -c %s "$work/big.prg")" "$(stat -c %s "$work/big.txt")" "$(stat -c %s "$work/mid.prg")" \
    "$(stat -c %s "$work/mid.txt")"
printf '%-16s %10s %10s %6s %14s\n' command "median s" "vs copy" goal "peak memory"
for name in "${order[@]}"; do
    t="$(median "${times[$name]}")"
    m="$(median "${memory[$name]}")"
    ratio=""
    if [ -n "${baseline[$name]:-}" ]; then
        b="$(median "${times[${baseline[$name]}]}")"
        ratio="$(awk -v a="$t" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')"
    fi
    printf '%-16s %10.4f %10s %6s %11d KiB\n' "$name" "$t" "$ratio" "${goal[$name]:-}" "$m"
done
