#!/usr/bin/env bash
# Reading a 60-page geoWrite document (made by --make-document from 60 pages of 5,000
# characters, with bold and italic) with "textconvert --document" as text, Markdown and HTML
# (laid out on its pages as the drawn pages are),
# beside "textconvert --copy" of the same CVT file's bytes, in one run, alternating, on tmpfs.
# Prints the median wall time of each and its ratio to the copy (the goal: at most 2 for each).
# Usage: bench/bench_document_command_line.sh [textconvert binary] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build/textconvert}")"
runs="${2:-11}"
command -v python3 >/dev/null || { echo "python3 is not installed: nothing to measure"; exit 0; }
work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
import random
random.seed(60)
words = ["commodore", "disk", "**drive**", "geos", "*page*", "letter", "text", "write", "the", "a"]
pages = []
for page in range(60):
    paragraphs = []
    size = 0
    while size < 5000:
        paragraph = " ".join(random.choice(words) for _ in range(random.randint(20, 60)))
        paragraphs.append(paragraph)
        size += len(paragraph) + 1
    pages.append("\n".join(paragraphs) + "\n")
open("long.md", "w").write("\f".join(pages))
PY
"$bin" --make-document geowrite long.md -o long.cvt
pages="$("$bin" --document long.cvt | tr -cd '\f' | wc -c)"
[[ $pages -eq 59 ]] || { echo "the document has $((pages + 1)) pages, not 60"; exit 1; }

declare -A commands=(
    [copy]="$bin --copy long.cvt -o out.cvt"
    [text]="$bin --document long.cvt -o out.txt"
    [markdown]="$bin --document --format markdown long.cvt -o out.md"
    [html]="$bin --document --format html long.cvt -o out.html"
)
order=(copy text markdown html)
declare -A times
for ((i = 0; i < runs; i++)); do
    for name in "${order[@]}"; do
        start=$(date +%s%N)
        bash -c "${commands[$name]} >/dev/null 2>&1"
        times[$name]+="$(( ($(date +%s%N) - start) / 1000 )) "
    done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf 'a CVT of %d bytes, %d pages\n' "$(stat -c %s long.cvt)" "$((pages + 1))"
printf '%-10s %10s %10s\n' command "median s" ratio
copy="$(median "${times[copy]}")"
for name in "${order[@]}"; do
    t="$(median "${times[$name]}")"
    goal="(goal: at most 2)"
    [[ $name == copy ]] && goal=""
    printf '%-10s %10.4f %10.2f  %s\n' "$name" "$(awk -v t="$t" 'BEGIN {print t / 1e6}')" \
        "$(awk -v a="$t" -v b="$copy" 'BEGIN {print (b > 0 ? a / b : 0)}')" "$goal"
done
