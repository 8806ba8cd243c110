#!/usr/bin/env bash
# Runs a Windows program under Wine, for the build (a program it makes and runs) and for CTest.
#   windows-wine.sh [--path DIR]... PROGRAM [ARGUMENT]...
#   windows-wine.sh --bare PROGRAM [ARGUMENT]...   nothing of the build on Wine's path
# Each run gets a Wine prefix of its own, a hard-linked copy of a template prefix made once, so
# that runs in parallel share no registry (QSettings lives there) and no Wine server. The DLLs are
# found through WINEPATH: each --path folder, then the gcc runtime and mingw's own (winpthread,
# zlib1). The template uses Wine's null display driver, so no X server is needed; Qt's QT_*
# variables, which Wine does not pass on, are handed over as WINEQT_*.
set -euo pipefail

paths=()
bare=0
if [ "${1:-}" = --bare ]; then
    bare=1
    shift
fi
while [ "${1:-}" = --path ]; do
    paths+=("$2")
    shift 2
done
if [ $# -eq 0 ]; then
    echo "usage: $0 [--path DIR]... PROGRAM [ARGUMENT]..." >&2
    exit 2
fi

cache="${TEXTCONVERT_WINDOWS_CACHE:-$HOME/.cache/textconvert-windows}"
# A new Wine would bring each copy of an older template up to date at every run: one per version.
template="$cache/wine-template-$(dpkg-query -W -f='${Version}' wine64)"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# The template is made once, under a lock, by whichever run comes first.
mkdir -p "$cache"
(
    flock 9
    if [ ! -e "$template/.complete" ]; then
        rm -rf "$template"
        WINEPREFIX="$template" wineboot --init >/dev/null 2>&1
        WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
            >/dev/null 2>&1
        WINEPREFIX="$template" wineserver -w
        touch "$template/.complete"
    fi
) 9>"$template.lock"

prefix="$(mktemp -d "${TMPDIR:-/tmp}/textconvert-wine.XXXXXX")"
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    # The server lives on a moment after -k returns (it saves the registry), and its folder is
    # named for the prefix's device and inode, which the next prefix made is mostly given once
    # this one is removed: a run starting then would join this server on its way out, with this
    # run's registry, and lose it. The prefix goes once its server has ended (at most 30 s).
    local key server
    key="$(printf 'server-%s-%x' "$(stat -c %D "$prefix")" "$(stat -c %i "$prefix")")"
    for server in $(pgrep wineserver || true); do
        if [[ "$(readlink "/proc/$server/cwd" 2>/dev/null || true)" == */"$key" ]]; then
            for _ in $(seq 300); do
                kill -0 "$server" 2>/dev/null || break
                sleep 0.1
            done
        fi
    done
    rm -rf "$prefix"
}
trap cleanup EXIT
cp -al "$template/." "$prefix/"
# Wine rewrites the registry files; they are copied, not linked, so the template stays as made.
for reg in "$prefix"/*.reg; do
    cp --remove-destination "$template/$(basename "$reg")" "$reg"
done
export WINEPREFIX="$prefix"

windowsPath() { printf 'Z:%s' "${1//\//\\}"; }
gccRuntime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
winePath=""
if [ "$bare" = 0 ]; then
    for dir in "${paths[@]}" "$gccRuntime" /usr/x86_64-w64-mingw32/lib; do
        winePath+="${winePath:+;}$(windowsPath "$dir")"
    done
    export WINEPATH="$winePath${WINEPATH:+;$WINEPATH}"
fi

export WINEQT_QPA_PLATFORM="${WINEQT_QPA_PLATFORM:-${QT_QPA_PLATFORM:-offscreen}}"
export WINEQT_FORCE_STDERR_LOGGING=1
# The offscreen platform reads its faces from one folder: unless told otherwise, one of links to
# the faces the program uses on Linux (DejaVu, Liberation, the C-64 face, Unifont).
if [ -z "${QT_QPA_FONTDIR:-}" ]; then
    faces="$cache/offscreen-fonts"
    mkdir -p "$faces"
    for face in /usr/share/fonts/truetype/dejavu/*.ttf /usr/share/fonts/truetype/liberation/*.ttf \
        /usr/share/fonts/truetype/sixtyfour/*.ttf /usr/share/fonts/opentype/unifont/unifont.otf; do
        if [ -e "$face" ] && [ ! -e "$faces/$(basename "$face")" ]; then
            ln -s "$face" "$faces/" 2>/dev/null || true # another run may have made it
        fi
    done
    export WINEQT_QPA_FONTDIR="$(windowsPath "$faces")"
fi
for name in $(compgen -e); do
    case "$name" in
        QT_QPA_PLATFORM) ;;
        QT_*) export "WINE$name=${!name}" ;;
    esac
done

set +e
wine "$@"
status=$?
set -e
exit "$status"
