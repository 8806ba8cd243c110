#!/usr/bin/env bash
# Starts the program in a real X server (Xvfb) and saves a picture of the screen, or of one
# window of it.
# Usage: scripts/screenshot.sh OUTPUT.png [SECONDS] [COMMANDS] [-- FILE ...]
#   SECONDS   how long to wait after the start (2 unless given);
#   COMMANDS  run in the X server once the program is up, e.g. "xdotool key F5";
#   FILE ...  given to the program, as on the shell.
# Environment:
#   SCREENSHOT_DIR      the folder the program starts in (data/, where its help files are);
#   SCREENSHOT_DISPLAY  the X display to use (:N; else the first free one from :90);
#   SCREENSHOT_WINDOW   the title of the one window to save (else the whole screen);
#   TEXTCONVERT_BIN     the program (build/textconvert).
# The program runs with settings of its own in a scratch folder, so every picture shows the
# defaults and none of the user's settings changes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/docs/main-window.png}")"
wait="${2:-2}"
commands="${3:-}"
shift $(($# < 3 ? $# : 3))
[ "${1:-}" != "--" ] || shift
mkdir -p "$(dirname "$out")"

display="${SCREENSHOT_DISPLAY:-}"
if [ -z "$display" ]; then
    n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    display=":$n"
fi
settings="$(mktemp -d)"
Xvfb "$display" -screen 0 1100x760x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$settings"
}
trap cleanup EXIT
sleep 1

cd "${SCREENSHOT_DIR:-$root/data}"
DISPLAY="$display" XDG_CONFIG_HOME="$settings" QT_QPA_PLATFORM=xcb \
    "${TEXTCONVERT_BIN:-$root/build/textconvert}" "$@" &
app=$!
sleep "$wait"
if [ -n "$commands" ]; then DISPLAY="$display" bash -c "$commands"; sleep 1; fi

window=root
if [ -n "${SCREENSHOT_WINDOW:-}" ]; then
    window="$(DISPLAY="$display" xdotool search --name "$SCREENSHOT_WINDOW" | head -1)"
    [ -n "$window" ] || { echo "screenshot: no window named $SCREENSHOT_WINDOW" >&2; exit 1; }
fi
DISPLAY="$display" import -window "$window" "$out"
echo "saved $out"
