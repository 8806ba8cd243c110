# What the benchmarks that time two commands side by side share; sourced, not run.

# The wall time of a command, in seconds, its output dropped.
seconds() {
    local start end
    start="$EPOCHREALTIME"
    "$@" >/dev/null
    end="$EPOCHREALTIME"
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}'
}

# The median of numbers separated by blanks.
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# pairedRuns RUNS FIRST... -- SECOND...: runs the two commands RUNS times in pairs and sets
# firstTimes and secondTimes to the wall times of each, and ratios to each pair's first time
# over its second, all separated by blanks.
pairedRuns() {
    local runs="$1" i a b
    shift
    local first=()
    while [ "$1" != -- ]; do
        first+=("$1")
        shift
    done
    shift
    firstTimes="" secondTimes="" ratios=""
    for ((i = 0; i < runs; i++)); do
        # Each pair in turn: the order alternates, so neither always runs on a cooler machine.
        if ((i % 2 == 0)); then
            a="$(seconds "${first[@]}")"
            b="$(seconds "$@")"
        else
            b="$(seconds "$@")"
            a="$(seconds "${first[@]}")"
        fi
        firstTimes+="$a " secondTimes+="$b "
        ratios+="$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f", a / b}') "
    done
}
