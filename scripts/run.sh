#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not the tests, benchmarks or fuzzers),
# and starts it in the folder of its help files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTCONVERT_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target textconvert
cd "$root/data"
exec "$root/build/textconvert" "$@"
