#!/usr/bin/env bash
# Runs a Windows program under Wine, for the build (a program it makes and runs) and for CTest.
#   windows-wine.sh [--bare] [--prefix DIR] [--path DIR]... PROGRAM [ARGUMENT]...
# Each run gets a Wine prefix of its own, a hard-linked copy of a template prefix made once, so
# that runs in parallel share no registry (QSettings lives there) and no Wine server; the copy is
# removed at the end. With --prefix the run uses DIR, made so if it is not yet a prefix, and
# keeps it, as a user's machine keeps its registry and its temporary folder from run to run (end
# its Wine server with `WINEPREFIX=DIR wineserver -k`). The DLLs are found through WINEPATH:
# each --path folder, then the gcc runtime and mingw's own (winpthread). The template uses Wine's
# null display driver, so no X server is needed; Qt's QT_* variables, which Wine does not pass
# on, are handed over as WINEQT_*, the offscreen platform and its faces given unless they are set.
#
# A bare run is a user's: nothing of the build on Wine's path, no Qt variable but those the
# caller sets as WINEQT_*, and a machine that knows none of this one's faces (Wine lists the
# Linux faces among Windows' own otherwise). TEXTCONVERT_WINE_FONTS=none gives any run the last.
set -euo pipefail

paths=()
bare=0
kept=""
while [ $# -gt 0 ]; do
    case "$1" in
        --bare) bare=1; shift ;;
        --prefix) kept="$2"; shift 2 ;;
        --path) paths+=("$2"); shift 2 ;;
        *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: $0 [--bare] [--prefix DIR] [--path DIR]... PROGRAM [ARGUMENT]..." >&2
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

noFaces=0
if [ "$bare" = 1 ] || [ "${TEXTCONVERT_WINE_FONTS:-}" = none ]; then noFaces=1; fi
# A copy of the template in the folder; Wine rewrites the registry files, so they are copied, not
# linked, and the template stays as made.
makePrefix() {
    local prefix="$1" reg
    cp -al "$template/." "$prefix/"
    for reg in "$prefix"/*.reg; do
        cp --remove-destination "$template/$(basename "$reg")" "$reg"
    done
    if [ "$noFaces" = 1 ]; then
        # The Linux faces Wine found when it made the template.
        sed -i '/^"[^"]*"="Z:\\\\usr\\\\share\\\\fonts\\\\/d' "$prefix"/*.reg
    fi
    touch "$prefix/.textconvert-prefix"
}

if [ -n "$kept" ]; then
    prefix="$(realpath -m "$kept")"
    mkdir -p "$prefix"
    [ -e "$prefix/.textconvert-prefix" ] || makePrefix "$prefix"
else
    prefix="$(mktemp -d "${TMPDIR:-/tmp}/textconvert-wine.XXXXXX")"
    # shellcheck disable=SC2317 # run by the trap
    cleanup() {
        WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
        # The server lives on a moment after -k returns (it saves the registry), and its folder
        # is named for the prefix's device and inode, which the next prefix made is mostly given
        # once this one is removed: a run starting then would join this server on its way out,
        # with this run's registry, and lose it. The prefix goes once its server has ended (at
        # most 30 s).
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
    makePrefix "$prefix"
fi
export WINEPREFIX="$prefix"
if [ "$noFaces" = 1 ]; then
    # Nor those it would find again through fontconfig.
    faceless="$cache/no-faces.conf"
    if [ ! -e "$faceless" ]; then
        printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' \
            "$cache/no-faces-cache" >"$faceless.$$"
        mv -f "$faceless.$$" "$faceless"
    fi
    export FONTCONFIG_FILE="$faceless"
fi

windowsPath() { printf 'Z:%s' "${1//\//\\}"; }
if [ "$bare" = 0 ]; then
    gccRuntime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
    winePath=""
    for dir in "${paths[@]}" "$gccRuntime" /usr/x86_64-w64-mingw32/lib; do
        winePath+="${winePath:+;}$(windowsPath "$dir")"
    done
    export WINEPATH="$winePath${WINEPATH:+;$WINEPATH}"

    export WINEQT_QPA_PLATFORM="${WINEQT_QPA_PLATFORM:-${QT_QPA_PLATFORM:-offscreen}}"
    export WINEQT_FORCE_STDERR_LOGGING=1
    # The offscreen platform reads its faces from one folder: unless told otherwise, one of links
    # to the faces the program uses on Linux (DejaVu, Liberation, the C-64 face, Unifont).
    if [ -z "${QT_QPA_FONTDIR:-}" ]; then
        faces="$cache/offscreen-fonts"
        mkdir -p "$faces"
        for face in /usr/share/fonts/truetype/dejavu/*.ttf \
            /usr/share/fonts/truetype/liberation/*.ttf /usr/share/fonts/truetype/sixtyfour/*.ttf \
            /usr/share/fonts/opentype/unifont/unifont.otf; do
            if [ -e "$face" ] && [ ! -e "$faces/$(basename "$face")" ]; then
                ln -s "$face" "$faces/" 2>/dev/null || true # another run may have made it
            fi
        done
        WINEQT_QPA_FONTDIR="$(windowsPath "$faces")"
        export WINEQT_QPA_FONTDIR
    fi
    for name in $(compgen -e); do
        case "$name" in
            QT_QPA_PLATFORM) ;;
            QT_*) export "WINE$name=${!name}" ;;
        esac
    done
fi

set +e
wine "$@"
status=$?
set -e
exit "$status"
