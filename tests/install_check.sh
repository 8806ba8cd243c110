#!/usr/bin/env bash
# Installs the built project into a scratch prefix and checks that the program, its help files,
# its icon, a desktop entry that starts it in the folder of the help files and opens its file
# types, the file types themselves, the AppStream description, the manual page and the bash
# completion all arrive, and that the desktop's own validators accept them where those tools are
# installed.
set -euo pipefail
build="$1"
configured="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
# The desktop entry names the configured prefix; install there under DESTDIR, which also keeps
# the install step from touching the system's MIME and desktop caches.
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
grep -qx "Exec=$configured/bin/textconvert %F" "$desktop" || fail "Exec is not the program with %F"
grep -qx "Icon=textconvert" "$desktop" || fail "no icon name"
grep -qx "Type=Application" "$desktop" || fail "no type"
icon="$root/share/icons/hicolor/128x128/apps/textconvert.png"
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "icon is no PNG"

# The windows and the screen's picture are modules the installed program loads from its own
# library folder, lib/textconvert, never the system's library folder.
for module in window picture; do
    found="$(find "$root" -name "textconvert-$module.*" -type f)"
    [ -n "$found" ] || fail "no $module module"
    [ "$found" = "$root/lib/textconvert/textconvert-$module.so" ] ||
        fail "the $module module is not in lib/textconvert: $found"
done
printf 'HELLO\r' >"$prefix/hello.seq"
"$root/bin/textconvert" --screen "$prefix/hello.seq" --png "$prefix/hello.png" ||
    fail "the installed program draws no picture"
[ "$(head -c 8 "$prefix/hello.png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] ||
    fail "the installed program's picture is no PNG"
# The window module loads; the application it makes then stops on a platform that is not there,
# before any window opens.
window="$(find "$root" -name "textconvert-window.*" -type f)"
out="$( (ulimit -c 0; LD_DEBUG=files LD_DEBUG_OUTPUT="$prefix/loader" QT_QPA_PLATFORM=none-such \
    "$root/bin/textconvert" 2>&1) || true)"
[[ "$out" != *"cannot open the window"* ]] || fail "the installed program misses its window: $out"
grep -qF "file=$window " "$prefix"/loader.* || fail "the installed program loads no $window"

mime="$root/share/mime/packages/textconvert.xml"
metainfo="$root/share/metainfo/local.textconvert.TextConvert.metainfo.xml"
man="$root/share/man/man1/textconvert.1"
completion="$root/share/bash-completion/completions/textconvert"
for f in "$mime" "$metainfo" "$man" "$completion"; do [ -f "$f" ] || fail "no ${f#"$root"/}"; done
# Every type the entry opens is one the installed types define or one the system knows.
types="$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' ')"
[ -n "$types" ] || fail "the desktop entry opens no file types"
for t in $types; do
    grep -q "<mime-type type=\"$t\">" "$mime" || fail "$t is not defined"
done
for suffix in seq d64 d71 d81 d80 d82 g64 t64 lnx arc sda ark c2n tap; do
    grep -q "<glob pattern=\"\*.$suffix\"/>" "$mime" || fail "no type for .$suffix"
done
for part in 1 2 3 4; do
    grep -q "<glob pattern=\"$part!\*\"/>" "$mime" || fail "no type for a ZipCode set's $part!NAME"
done
[ -z "$(find "$root/share/mime" -mindepth 1 -maxdepth 1 ! -name packages)" ] ||
    fail "the install step built a MIME cache under DESTDIR"
grep -q "<launchable type=\"desktop-id\">textconvert.desktop</launchable>" "$metainfo" ||
    fail "the AppStream description launches no textconvert.desktop"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the entry"
else
    echo "install check: desktop-file-validate not installed, entry not validated"
fi
if command -v xmllint >/dev/null; then
    xmllint --noout "$mime" "$metainfo" || fail "xmllint refuses the XML files"
    if command -v update-mime-database >/dev/null; then
        # The types build into a cache of their own, in the scratch tree only, with no warning.
        mkdir -p "$prefix/try/mime/packages"
        cp "$mime" "$prefix/try/mime/packages/"
        out="$(XDG_DATA_DIRS="$prefix/try" update-mime-database "$prefix/try/mime" 2>&1)"
        [ -z "$out" ] || fail "update-mime-database: $out"
        for t in $types; do
            grep -qx "$t" "$prefix/try/mime/types" || fail "$t is not in the built cache"
        done
    fi
else
    echo "install check: xmllint not installed, XML not validated"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >/dev/null ||
        { appstreamcli validate --no-net "$metainfo"; fail "appstreamcli refuses the description"; }
else
    echo "install check: appstreamcli not installed, AppStream description not validated"
fi
if command -v groff >/dev/null; then
    warnings="$(groff -man -ww -z "$man" 2>&1)"
    [ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
fi
echo "install check: 1 passed, 0 failed"
