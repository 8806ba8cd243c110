#!/usr/bin/env bash
# Starts the program in a real X server (Xvfb) and saves a picture of the screen.
# Usage: [SCREENSHOT_DIR=folder to start in] scripts/screenshot.sh OUTPUT.png [seconds to wait]
#        [command run after start, e.g. xdotool]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/docs/main-window.png}")"
wait="${2:-2}"
mkdir -p "$(dirname "$out")"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1100x760x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
cd "${SCREENSHOT_DIR:-$root/data}"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "${TEXTCONVERT_BIN:-$root/build/textconvert}" &
app=$!
sleep "$wait"
if [ -n "${3:-}" ]; then DISPLAY="$display" bash -c "$3"; sleep 1; fi
DISPLAY="$display" import -window root "$out"
kill $app 2>/dev/null || true
echo "saved $out"
