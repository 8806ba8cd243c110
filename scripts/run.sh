#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not the tests, benchmarks or fuzzers),
# and starts it in the folder of its help files. JOBS sets the number of compile jobs (default:
# the machine's processors).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
case "$jobs" in
    '' | *[!0-9]* | 0) echo "run.sh: JOBS must be a number of jobs, not '$jobs'" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTCONVERT_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$jobs" --target textconvert
cd "$root/data"
exec "$root/build/textconvert" "$@"
