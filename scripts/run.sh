#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in the folder of its help files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
cd "$root/data"
exec "$root/build/textconvert"
