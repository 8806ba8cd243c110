#!/usr/bin/env bash
# Configures and builds into the folder given (default: build), warnings as errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTCONVERT_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
