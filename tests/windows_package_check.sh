#!/usr/bin/env bash
# Checks the Windows zip and its installer as a user meets them, under Wine: the zip unpacked
# into a fresh folder, the installer run on a fresh machine, each program started with nothing of
# the build (scripts/windows-wine.sh --bare: no build folder on Wine's path, no Qt variable, no
# face of this Linux machine), one Wine prefix a machine, kept from run to run as a user's is.
#   tests/windows_package_check.sh ZIP INSTALLER LINUX-PROGRAM
# What the Windows program gives must be what the Linux build of the same source gives.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
zip="$(realpath "$1")"
installer="$(realpath "$2")"
linux="$(realpath "$3")"
wineRun="$root/scripts/windows-wine.sh"

status=0
say() { echo "windows package check: $*"; }
right() { say "$1: right"; }
wrong() {
    say "$1: WRONG: $2"
    status=1
}

scratch="$(mktemp -d "${TMPDIR:-/tmp}/textconvert-windows-check.XXXXXX")"
machine="$scratch/machine" # the zip's user
fresh="$scratch/fresh"     # the installer's
xvfb=""
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    local prefix
    for prefix in "$machine" "$fresh"; do
        [ ! -d "$prefix" ] || WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    done
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/work"
(cd "$scratch" && unzip -q "$zip") || {
    echo "windows package check: the zip does not unpack" >&2
    exit 1
}
unpacked="$scratch/$(basename "$zip" .zip)"
[ -x "$unpacked/textconvert.exe" ] || wrong "the zip" "no textconvert.exe in $(basename "$unpacked")"
# A run of the zip's program as a user runs it, in the work folder.
zipRun() { (cd "$scratch/work" && "$wineRun" --bare --prefix "$machine" "$unpacked/textconvert.exe" "$@"); }
hex() { od -An -tx1 | tr -s ' \n' ' '; }

# --- What the files say, as Explorer reads them.
headers="$(x86_64-w64-mingw32-objdump -p "$unpacked/textconvert.exe")"
if grep -qE '^Subsystem\s+00000002' <<<"$headers"; then
    right "the program is of the GUI subsystem (Explorer opens no console for it)"
else
    wrong "the program's subsystem" "$(grep -E '^Subsystem' <<<"$headers")"
fi
resources="$(x86_64-w64-mingw32-windres -i "$unpacked/textconvert.exe" -O rc 2>&1 || true)"
version="$("$linux" --version | head -n 1 | cut -d' ' -f2)"
missing=""
for expected in '"IDI_ICON1" 14 /\* RT_GROUP_ICON' 'VALUE "ProductName", "TextConvert"' \
    "VALUE \"ProductVersion\", \"$version\"" 'VALUE "LegalCopyright", "Copyright \(C\) .*GPL-3\.0-or-later"' \
    'PerMonitorV2' '>UTF-8</activeCodePage>' '>true</longPathAware>' 'level=""asInvoker""'; do
    grep -qE "$expected" <<<"$resources" || missing+=" [$expected]"
done
if [ -z "$missing" ]; then
    right "the program's icon, version information and manifest"
else
    wrong "the program's resources" "missing$missing"
fi
for module in textconvert-window.dll textconvert-picture.dll; do
    x86_64-w64-mingw32-windres -i "$unpacked/$module" -O rc 2>/dev/null |
        grep -q "VALUE \"ProductVersion\", \"$version\"" ||
        wrong "$module" "no version information"
done
# Every part's licence, and the index that names them.
missing=""
for licence in README.txt TextConvert.txt GPL-3.0.txt LGPL-3.0.txt Qt.txt QScintilla.txt zlib.txt \
    gcc-runtime.txt mingw-w64-runtime.txt fonts-sixtyfour.txt fonts-unifont.txt \
    fonts-liberation2.txt fonts-dejavu-core.txt; do
    [ -s "$unpacked/licences/$licence" ] || missing+=" $licence"
done
if [ -z "$missing" ] && ! grep -q '@[A-Z]*@' "$unpacked/licences/README.txt"; then
    right "the licences of the program, Qt, QScintilla, zlib, the runtimes and the faces"
else
    wrong "the licences folder" "missing or unfilled:$missing"
fi

# --- The commands, against the Linux build.
sameAsLinux() { # DESCRIPTION ARGUMENT...: both run in the work folder; output and status compared
    local description="$1" windowsOut linuxOut windowsStatus=0 linuxStatus=0
    shift
    windowsOut="$(zipRun "$@" 2>&1 | hex)" || windowsStatus=$?
    linuxOut="$(cd "$scratch/work" && "$linux" "$@" 2>&1 | hex)" || linuxStatus=$?
    if [ "$windowsOut" = "$linuxOut" ] && [ "$windowsStatus" = 0 ] && [ "$linuxStatus" = 0 ]; then
        right "$description"
    else
        wrong "$description" "status $windowsStatus (Linux $linuxStatus)
    Windows: $(cut -c1-300 <<<"$windowsOut")
    Linux:   $(cut -c1-300 <<<"$linuxOut")"
    fi
}
sameAsLinux "--version" --version
printf '\310\305\314\314\317 \327\317\322\314\304! \311\r' >"$scratch/work/hello.seq"
sameAsLinux "--to-ascii of a file" --to-ascii hello.seq
cc1541 -n CHECK -i 64 -f HELLO -T SEQ -w "$scratch/work/hello.seq" -f 'WHAT?' -T SEQ \
    -w "$scratch/work/hello.seq" -f 'A:B' -T SEQ -w "$scratch/work/hello.seq" -f CON -T SEQ \
    -w "$scratch/work/hello.seq" "$scratch/work/check.d64" >/dev/null
sameAsLinux "--list of a D64" --list check.d64
# Writes into the image, each under its lock, then the listing: the same files and free blocks.
for round in 1 2 3; do
    zipRun --to-petscii -o "check.d64/NEW$round" hello.seq || wrong "a write into the D64" "status $?"
done
sameAsLinux "--list of a D64 written into three times" --list check.d64
left="$(find "$machine/drive_c" -name 'textconvert-lock-*' | sed "s|^$machine/||")"
if [ -z "$left" ]; then
    right "the image lock leaves no side file in the temporary folder"
else
    wrong "the image lock's side files" "left: $left"
fi
# The picture: drawn with the faces the zip carries, so the same PNG as on Linux.
printf '\223\005HELLO WORLD! 123\r\022REVERSE\222 \260\303\303\256\r' >"$scratch/work/screen.seq"
zipRun --screen screen.seq --png windows.png >"$scratch/png.log" 2>&1 || true
(cd "$scratch/work" && "$linux" --screen screen.seq --png linux.png)
if cmp -s "$scratch/work/windows.png" "$scratch/work/linux.png"; then
    right "--screen --png draws what the Linux build draws"
else
    wrong "--screen --png" "the picture differs from Linux's: $(head -c 300 "$scratch/png.log")"
fi
# NUL takes the output as the null device, as `> NUL` does.
nulStatus=0
nulOut="$(zipRun --to-ascii hello.seq -o NUL 2>&1)" || nulStatus=$?
if [ "$nulStatus" = 0 ] && [ -z "$nulOut" ] && [ -z "$(find "$scratch/work" -iname 'nul*')" ]; then
    right "-o NUL"
else
    wrong "-o NUL" "status $nulStatus: $nulOut"
fi
# Names Windows cannot hold are refused each with its reason; the others are written.
mkdir "$scratch/work/out"
namesStatus=0
said="$(zipRun --to-ascii -d out check.d64/HELLO 'check.d64/WHAT?' 'check.d64/A:B' check.d64/CON 2>&1)" ||
    namesStatus=$?
missing=""
for expected in 'Windows cannot hold the name "WHAT?.txt": a file name there cannot hold any of' \
    'Windows cannot hold the name "A:B.txt": a colon there names an alternate data stream' \
    'Windows cannot hold the name "CON.txt": CON is the name of a device'; do
    grep -qF "$expected" <<<"$said" || missing+=" [$expected]"
done
if [ "$namesStatus" = 1 ] && [ -z "$missing" ] && [ "$(ls "$scratch/work/out")" = HELLO.txt ]; then
    right "-d with names Windows cannot hold"
else
    wrong "-d with names Windows cannot hold" "status $namesStatus, written: $(ls "$scratch/work/out" | tr '\n' ' ')missing$missing; said: $said"
fi

# --- Every DLL the program loads that is not Windows' (or Wine's) own is the zip's own file.
WINEDEBUG=+loaddll zipRun --screen screen.seq --png loaded.png >/dev/null 2>"$scratch/loaded.log" ||
    true
# Wine's paths as this machine's: Z:\tmp\x.dll is /tmp/x.dll, C: is the prefix's drive_c.
loaded="$(sed -n 's/.*Loaded L"\(.*\)" at [0-9A-F]*: \(.*\)$/\1 \2/p' "$scratch/loaded.log" |
    sed 's/\\\\/\//g; s/\\/\//g; s|^Z:||; s|^C:|drive_c|' | sort -u)"
foreign="$(grep -viE '^drive_c/windows/' <<<"$loaded" | grep -vF "$unpacked/" || true)"
replaced="$(grep -F "$unpacked/" <<<"$loaded" | grep -v ' native$' || true)"
if [ -n "$loaded" ] && [ -z "$foreign" ] && [ -z "$replaced" ] && [ ! -e "$unpacked/zlib1.dll" ]; then
    right "every DLL loaded is Windows' own or the zip's ($(grep -cF "$unpacked/" <<<"$loaded") of the zip's)"
else
    wrong "the DLLs loaded" "from elsewhere: ${foreign:-none}; Wine's in place of the zip's: ${replaced:-none}"
fi

# --- In a console: a batch file run by cmd.exe in a terminal (a pseudo-terminal gives Wine a
# console), as a user types the commands in a Command Prompt. The first command's output is
# redirected, so that only its message reaches the console, which is in its own code page till
# then (before the fix, the message's UTF-8 "ö" showed as "├╢" in code page 437); the terminal is
# wide enough for the message on one line.
printf 'Gr\303\266\303\237e\n' >"$unpacked/german.txt"
printf '%s\r\n' '@echo off' 'textconvert.exe --make-document geowrite german.txt > german.cvt' \
    'echo made %ERRORLEVEL%' \
    'textconvert.exe --to-ascii missing.seq' 'echo status %ERRORLEVEL%' \
    'textconvert.exe --version > version.txt' 'echo redirected %ERRORLEVEL%' 'type version.txt' \
    'echo HELLO| textconvert.exe --to-petscii | textconvert.exe --to-ascii' 'echo piped %ERRORLEVEL%' \
    >"$unpacked/check.bat"
consoleOut="$(cd "$unpacked" && timeout -k 5 120 script -qec \
    "stty cols 200; '$wineRun' --bare --prefix '$machine' cmd /c check.bat" /dev/null 2>&1 |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\r//g')" || true
rm -f "$unpacked/check.bat" "$unpacked/version.txt" "$unpacked/german.txt" "$unpacked/german.cvt"
missing=""
for expected in \
    'german.txt: Line 1, column 3: geoWrite cannot hold the character "ö" (U+00F6).' 'made 1' \
    'missing.seq: No such file or directory' 'status 1' 'redirected 0' \
    "textconvert $version" 'HELLO' 'piped 0'; do
    grep -qxF "$expected" <<<"$consoleOut" || grep -qF "textconvert: $expected" <<<"$consoleOut" ||
        missing+=" [$expected]"
done
if [ -z "$missing" ]; then
    right "commands in cmd.exe's console: messages, redirection, pipes and exit statuses"
else
    wrong "commands in cmd.exe's console" "missing$missing in: $consoleOut"
fi

# --- The window, as Explorer starts it: Windows' own platform on a real X server, with the file.
# Its faces are logged (Qt's font category changes nothing else): the menus, boxes and captions
# (8.25 points) must be drawn in a face the zip carries, never the C-64 face or Unifont.
# Xvfb takes a display number no other server holds and says which (at most 30 s).
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 300); do
    [ ! -s "$scratch/display" ] || break
    sleep 0.1
done
display=":$(head -n 1 "$scratch/display")"
[ "$display" != : ] || wrong "Xvfb" "it named no display within 30 s"
# The machine's Wine server (and its desktop, made with the null display driver) ends first.
WINEPREFIX="$machine" wineserver -k >/dev/null 2>&1 || true
WINEPREFIX="$machine" wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1
WINEPREFIX="$machine" wineserver -w
(cd "$scratch/work" && DISPLAY="$display" WINEQT_LOGGING_RULES="qt.qpa.fonts=true" \
    WINEQT_FORCE_STDERR_LOGGING=1 exec "$wineRun" --bare --prefix "$machine" \
    "$unpacked/textconvert.exe" hello.seq >"$scratch/window.log" 2>&1) &
window=$!
if DISPLAY="$display" timeout 120 xdotool search --sync --onlyvisible --name 'Vostrel' >/dev/null 2>&1 &&
    kill -0 "$window" 2>/dev/null; then
    right "the window comes up with a file"
    if [ -n "${TEXTCONVERT_WINDOWS_SHOT:-}" ]; then
        DISPLAY="$display" import -window root "$TEXTCONVERT_WINDOWS_SHOT"
        say "the window's picture: $TEXTCONVERT_WINDOWS_SHOT"
    fi
else
    wrong "the window" "it did not come up within 120 s: $(head -c 300 "$scratch/window.log")"
fi
WINEPREFIX="$machine" wineserver -k >/dev/null 2>&1 || true
wait "$window" 2>/dev/null || true
faces="$(sed -n 's/.*fontEngine FONTDEF QFontDef(Family="\([^"]*\)", pointsize=8\.25,.*/\1/p' \
    "$scratch/window.log" | sort -u | tr '\n' ',')"
if [ -n "$faces" ] && ! grep -qiE '(^|,)(c-64|unifont[^,]*),' <<<"$faces"; then
    right "the window's captions, menus and boxes are drawn in ${faces%,}"
else
    wrong "the window's faces" "8.25-point text drawn in: ${faces:-nothing logged}"
fi
kill "$xvfb" 2>/dev/null || true
xvfb=""

# --- The installer on a fresh machine: for this user alone, and all of it gone again after the
# uninstaller, file for file and key for key.
snapshot() { # NAME: the machine's files, and its registry's keys of the user and of the machine
    (cd "$fresh" && find drive_c | LC_ALL=C sort >"$scratch/files-$1" &&
        sed -n 's/^\[\(.*\)\] [0-9]*$/\1/p' user.reg | LC_ALL=C sort >"$scratch/user-$1" &&
        sed -n 's/^\[\(.*\)\] [0-9]*$/\1/p' system.reg | LC_ALL=C sort >"$scratch/system-$1")
}
freshRun() { "$wineRun" --bare --prefix "$fresh" "$@"; }
freshRun cmd /c ver >/dev/null
WINEPREFIX="$fresh" wineserver -w
snapshot before
freshRun "$installer" /S || wrong "the installer" "status $?"
WINEPREFIX="$fresh" timeout 300 wineserver -w
snapshot installed
user="$(sed -n 's|^drive_c/users/\([^/]*\)/AppData$|\1|p' "$scratch/files-before" | grep -vx Public | head -n 1)"
installed="drive_c/users/$user/AppData/Local/Programs/TextConvert"
outside="$(comm -13 "$scratch/files-before" "$scratch/files-installed" |
    grep -v "^drive_c/users/$user/" || true)"
machineKeys="$(comm -13 "$scratch/system-before" "$scratch/system-installed" || true)"
if [ -e "$fresh/$installed/textconvert.exe" ] && [ -z "$outside" ] && [ -z "$machineKeys" ]; then
    right "the installer installs for the user alone ($(comm -13 "$scratch/files-before" \
        "$scratch/files-installed" | grep -c "^$installed/") files in %LOCALAPPDATA%\\Programs\\TextConvert)"
else
    wrong "the installer's places" "program: $(ls "$fresh/$installed" 2>&1 | head -c 100); files outside the user's folder: ${outside:-none}; keys of the machine: ${machineKeys:-none}"
fi
missing=""
[ -e "$fresh/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/TextConvert.lnk" ] ||
    missing+=" [the Start menu's TextConvert.lnk]"
for key in 'Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TextConvert' \
    'Software\\Classes\\TextConvert.d64\\shell\\open\\command' 'Software\\Classes\\.cvt'; do
    grep -qxF "$key" "$scratch/user-installed" || missing+=" [HKCU\\$key]"
done
for suffix in seq d64 d71 d81 t64 lnx cvt; do
    freshRun reg query "HKCU\\Software\\Classes\\.$suffix" /ve 2>/dev/null | grep -q "TextConvert.$suffix" ||
        missing+=" [.$suffix opens as TextConvert.$suffix]"
done
if [ -z "$missing" ]; then
    right "the Start-menu entry, the entry among installed programs and the seven file types"
else
    wrong "what the installer sets up" "missing$missing"
fi
installedOut="$(freshRun "C:\\users\\$user\\AppData\\Local\\Programs\\TextConvert\\textconvert.exe" --version 2>&1)" || true
if [ "$installedOut" = "$("$linux" --version)" ]; then
    right "the installed program runs"
else
    wrong "the installed program" "$installedOut"
fi
WINEPREFIX="$fresh" wineserver -w
freshRun "C:\\users\\$user\\AppData\\Local\\Programs\\TextConvert\\Uninstall.exe" /S ||
    wrong "the uninstaller" "status $?"
WINEPREFIX="$fresh" timeout 300 wineserver -w
snapshot after
differ=""
for list in files user system; do
    if ! diff -u "$scratch/$list-before" "$scratch/$list-after" >"$scratch/$list.diff"; then
        differ+=" $list: $(grep -E '^[-+][^-+]' "$scratch/$list.diff" | head -n 10 | tr '\n' ' ')"
    fi
done
if [ -z "$differ" ]; then
    right "the uninstaller leaves the machine's files and registry as they were"
else
    wrong "the uninstaller" "what differs from before the install:$differ"
fi

exit "$status"
