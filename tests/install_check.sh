#!/usr/bin/env bash
# Installs the built project into a scratch prefix and checks that the program, its help files,
# its icon and a desktop entry that starts it in the folder of the help files all arrive.
set -euo pipefail
build="$1"
configured="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
# The desktop entry names the configured prefix; install there under DESTDIR.
DESTDIR="$prefix" cmake --install "$build" >/dev/null
root="$prefix$configured"
fail() { echo "install check: $*"; exit 1; }
[ -x "$root/bin/textconvert" ] || fail "no program"
for f in TextConversionHelp01.txt TCOpenHelp.txt; do
    cmp -s "$root/share/textconvert/$f" "$(dirname "$0")/../data/$f" || fail "help file $f"
done
desktop="$root/share/applications/textconvert.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx "Path=$configured/share/textconvert" "$desktop" || fail "Path is not the help folder"
grep -qx "Exec=$configured/bin/textconvert" "$desktop" || fail "Exec is not the program"
grep -qx "Icon=textconvert" "$desktop" || fail "no icon name"
grep -qx "Type=Application" "$desktop" || fail "no type"
icon="$root/share/icons/hicolor/128x128/apps/textconvert.png"
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "icon is no PNG"
echo "install check: 1 passed, 0 failed"
