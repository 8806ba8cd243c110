#!/usr/bin/env bash
# Cross-builds the program and its tests for 64-bit Windows with mingw-w64 on Debian 12.
#   scripts/windows.sh [BUILD-FOLDER]           build (default: build-windows in the checkout)
#   scripts/windows.sh --check [BUILD-FOLDER]   build, then run the tests under Wine
# Qt (Core, Gui, Widgets, Test) and QScintilla are built from Debian's own sources once, into a
# cache outside the checkout (TEXTCONVERT_WINDOWS_CACHE, default ~/.cache/textconvert-windows),
# keyed by Debian's Qt version, which the host's moc and rcc must match, and by a hash of the
# recipe below; a later run finds them there and builds only the program.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
case "${1:-}" in
    -*)
        echo "usage: $0 [--check] [BUILD-FOLDER]" >&2
        exit 2
        ;;
esac
build="${1:-$root/build-windows}"
cache="${TEXTCONVERT_WINDOWS_CACHE:-$HOME/.cache/textconvert-windows}"
export TEXTCONVERT_WINDOWS_CACHE="$cache"
# The machine is shared: at most eight jobs, niced.
toolchain="$root/cmake/mingw-w64-toolchain.cmake"

say() { echo "windows.sh: $*"; }
fail() {
    echo "windows.sh: $*" >&2
    exit 1
}

jobs="${TEXTCONVERT_WINDOWS_JOBS:-8}"
case "$jobs" in
    '' | *[!0-9]* | 0) fail "TEXTCONVERT_WINDOWS_JOBS must be a number of jobs, not '$jobs'" ;;
esac
if [ "$jobs" -gt 8 ]; then jobs=8; fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

installMissing() {
    local packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
                    libz-mingw-w64-dev libz-mingw-w64 wine wine64 dpkg-dev cmake ninja-build zip unzip
                    fonts-sixtyfour fonts-unifont
                    qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev)
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# apt-get source needs a deb-src entry for bookworm main.
addSourceList() {
    if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    say "adding Debian's source packages to apt"
    $sudo tee /etc/apt/sources.list.d/textconvert-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    $sudo apt-get update -qq
}

# Unpacks Debian's source package NAME at VERSION under the cache once; prints its folder.
sourceFolder() {
    local name="$1" version="$2" folder="$cache/sources/$1-$2"
    if [ ! -e "$folder/.complete" ]; then
        rm -rf "$folder"
        mkdir -p "$folder"
        (cd "$folder" && apt-get source -qq "$name=$version" >&2) ||
            fail "could not fetch the source of $name $version"
        touch "$folder/.complete"
    fi
    local unpacked
    unpacked="$(find "$folder" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    [ -n "$unpacked" ] || fail "no unpacked source in $folder"
    echo "$unpacked"
}

# A hash of the lines between two markers of this script (and of any files given).
recipeHash() {
    local marker="$1"
    shift
    { sed -n "/^# >>> $marker/,/^# <<< $marker/p" "$0"; if [ $# -gt 0 ]; then cat -- "$@"; fi; } |
        sha256sum | cut -c1-12
}

# >>> Qt recipe
buildQt() {
    local source="$1" prefix="$2" work="$cache/work/qt"
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    say "configuring Qt for Windows (log: $work/build.log)"
    # Debian's repack has no wintab (so no tablet events). Direct2D and DirectWrite 3 go off
    # together: 6.4.2's Windows plugin uses the DirectWrite font database whenever DirectWrite 3
    # is on, but compiles it only when Direct2D is on too. The offscreen plugin, which the tests
    # use, needs FreeType.
    (cd "$work" && nice -n 10 "$source/configure" -prefix "$prefix" -release -shared \
        -xplatform win32-g++ -qt-host-path /usr \
        -nomake examples -nomake tests -nomake benchmarks \
        -no-opengl -no-dbus -no-vulkan -no-libjpeg -no-feature-gif \
        -qt-pcre -qt-harfbuzz -qt-libpng -qt-freetype -system-zlib -qt-doubleconversion \
        -no-feature-sql -no-feature-network -no-feature-xml -no-feature-concurrent \
        -no-feature-printsupport -no-feature-tabletevent \
        -no-feature-direct2d -no-feature-directwrite3 \
        -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >"$work/build.log" 2>&1 ||
        fail "Qt's configure failed; see $work/build.log"
    say "building Qt for Windows with $jobs jobs"
    nice -n 10 cmake --build "$work" --parallel "$jobs" >>"$work/build.log" 2>&1 ||
        fail "Qt's build failed; see $work/build.log"
    cmake --install "$work" >>"$work/build.log" 2>&1 ||
        fail "Qt's install failed; see $work/build.log"
    touch "$prefix/.complete"
    rm -rf "$work"
}
# <<< Qt recipe

# >>> QScintilla recipe
buildQScintilla() {
    local source="$1" prefix="$2" qt="$3" work="$cache/work/qscintilla"
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    say "building QScintilla for Windows (log: $work/build.log)"
    # Its printer class is left out: that is all it needs Qt Print Support for.
    (nice -n 10 cmake -S "$root/cmake/windows-qscintilla" -B "$work" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DTEXTCONVERT_WINDOWS_QT="$qt" -DQSCINTILLA_SOURCE_DIR="$source" \
        -DCMAKE_INSTALL_PREFIX="$prefix" &&
        nice -n 10 cmake --build "$work" --parallel "$jobs" &&
        cmake --install "$work") >"$work/build.log" 2>&1 ||
        fail "QScintilla's build failed; see $work/build.log"
    touch "$prefix/.complete"
    rm -rf "$work"
}
# <<< QScintilla recipe

installMissing
addSourceList

qtVersion="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"
qsciVersion="$(dpkg-query -W -f='${source:Version}' libqscintilla2-qt6-dev)"
qtKey="$qtVersion-$(recipeHash "Qt recipe")"
qt="$cache/qt-$qtKey"
qsci="$cache/qscintilla-$qsciVersion-$(recipeHash "QScintilla recipe" \
    "$root/cmake/windows-qscintilla/CMakeLists.txt")-qt-$qtKey"

if [ -e "$qt/.complete" ]; then
    say "Qt $qtVersion for Windows found in $qt"
else
    started=$SECONDS
    buildQt "$(sourceFolder qt6-base "$qtVersion")" "$qt"
    say "Qt fetched and built in $((SECONDS - started)) s"
fi
if [ -e "$qsci/.complete" ]; then
    say "QScintilla $qsciVersion for Windows found in $qsci"
else
    started=$SECONDS
    buildQScintilla "$(sourceFolder qscintilla2 "$qsciVersion")" "$qsci" "$qt"
    say "QScintilla fetched and built in $((SECONDS - started)) s"
fi
[ "${TEXTCONVERT_WINDOWS_CACHE_ONLY:-0}" = 1 ] && exit 0

# What the project's code that uses QScintilla needs on Windows: its classes imported from the DLL
# (without this, connecting to QsciScintillaBase's signals fails at run time).
cxxFlags="-DQSCINTILLA_DLL"
windowsCMake=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$toolchain"
              -DTEXTCONVERT_WINDOWS_QT="$qt" -DTEXTCONVERT_WINDOWS_QSCINTILLA="$qsci")

# The whole program, with its tests. A source that fails to compile is listed and the build goes
# on past it (-k 0), so that one run shows every such source; the check then fails.
mkdir -p "$build"
say "configuring the program for Windows in $build"
cmake -S "$root" -B "$build" "${windowsCMake[@]}" -DTEXTCONVERT_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$cxxFlags" >"$build/configure.log" 2>&1 ||
    fail "configuring the program for Windows failed; see $build/configure.log"
say "building the program for Windows (log: $build/build.log)"
programBuilt=0
if nice -n 10 cmake --build "$build" --parallel "$jobs" -- -k 0 >"$build/build.log" 2>&1; then
    programBuilt=1
    say "the program and its tests built"
else
    failed="$(sed -n 's/^FAILED: \(.*\.obj\) .*/\1/p' "$build/build.log" |
        sed 's/.*\.dir\///; s/\.obj$//' | sort -u)"
    [ -n "$failed" ] || fail "the program's build failed; see $build/build.log"
    say "these sources fail to compile for Windows:"
    # shellcheck disable=SC2001
    echo "$failed" | sed 's/^/    /'
fi
[ -e "$build/textconvert.exe" ] || fail "the program did not build for Windows; see $build/build.log"
say "the program built: $build/textconvert.exe"

# >>> Packing
version="$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
package="textconvert-$version-windows-x86_64"
zipFile="$root/dist/$package.zip"
gccRuntime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
# Where the DLLs the program names are found; a DLL found in none of them is the system's.
dllFolders=("$qt/bin" "$qsci/bin" "$gccRuntime" /usr/x86_64-w64-mingw32/lib)

dllNames() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
findDll() { # NAME: the path of the DLL of that name (in any case) in dllFolders, or nothing
    local folder found
    for folder in "${dllFolders[@]}"; do
        found="$(find "$folder" -maxdepth 1 -iname "$1" -print -quit)"
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
    done
}

# The folder the zip holds: the program, the modules it loads, every DLL they and the plugins
# need (followed through the DLLs themselves), the plugins, the help files and the faces.
packFolder() {
    local stage="$1"
    rm -rf "$stage"
    mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats" "$stage/fonts"
    cp "$build/textconvert.exe" "$build/textconvert-window.dll" "$build/textconvert-picture.dll" \
        "$stage/"
    cp "$qt/plugins/platforms/qwindows.dll" "$qt/plugins/platforms/qoffscreen.dll" \
        "$stage/platforms/"
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
    cp "$qt/plugins/imageformats/qico.dll" "$stage/imageformats/"
    local pending=("$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll) seen=" " name path
    while [ ${#pending[@]} -gt 0 ]; do
        for name in $(dllNames "${pending[0]}"); do
            case "$seen" in *" ${name,,} "*) continue ;; esac
            seen+="${name,,} "
            path="$(findDll "$name")"
            if [ -n "$path" ]; then
                cp "$path" "$stage/"
                pending+=("$stage/$(basename "$path")")
            fi
        done
        pending=("${pending[@]:1}")
    done
    x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll
    # Qt looks for its plugins beside the program, not where it was built.
    printf '[Paths]\nPrefix = .\nPlugins = .\n' >"$stage/qt.conf"
    cp "$root/data/TextConversionHelp01.txt" "$root/data/TCOpenHelp.txt" "$stage/"
    cp /usr/share/fonts/truetype/sixtyfour/C-64-Regular.ttf "$stage/fonts/"
    cp /usr/share/doc/fonts-sixtyfour/copyright "$stage/fonts/C-64-Regular.licence.txt"
    cp /usr/share/fonts/opentype/unifont/unifont.otf "$stage/fonts/"
    cp /usr/share/doc/fonts-unifont/copyright "$stage/fonts/unifont.licence.txt"
    sed "s/@VERSION@/$version/" "$root/data/windows-readme.txt" | sed 's/$/\r/' \
        >"$stage/README.txt"
}
say "packing $zipFile"
stageRoot="$build/package"
packFolder "$stageRoot/$package"
mkdir -p "$root/dist"
rm -f "$zipFile.part"
(cd "$stageRoot" && zip -q -r -9 "$zipFile.part" "$package") || fail "zip could not pack $package"
mv -f "$zipFile.part" "$zipFile"
say "packed: $zipFile ($(du -k "$zipFile" | cut -f1) KiB)"
# <<< Packing

[ "$check" = 1 ] || exit 0

# Each test runs in a Wine prefix of its own (see windows-wine.sh), so they run in parallel.
say "running the tests under Wine"
status=0
[ "$programBuilt" = 1 ] || status=1
(cd "$build" && ctest -j"$jobs" --verbose >"$build/ctest.log" 2>&1) || status=1
grep -E '^[0-9]+% tests passed' "$build/ctest.log" | sed 's/^/windows.sh: /' ||
    say "no test ran; see $build/ctest.log"
grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|Not Run|SEGFAULT|Exception)' "$build/ctest.log" |
    sed 's/^ */windows.sh:     failed: /' || true
skipped="$(grep -cE '^([0-9]+: )?SKIP ' "$build/ctest.log" || true)"
say "$skipped test cases skip on Windows (see SKIP in $build/ctest.log)"

# The zip, unpacked into a fresh folder and run in a fresh Wine prefix with nothing of the build
# on Wine's path: what it gives must be what the Linux build gives.
linux="${TEXTCONVERT_LINUX_BUILD:-$root/build}/textconvert"
[ -x "$linux" ] || fail "no Linux build to compare with at $linux (scripts/build.sh build)"
smoke="$(mktemp -d "${TMPDIR:-/tmp}/textconvert-windows-smoke.XXXXXX")"
# shellcheck disable=SC2064 # the folder is known now
trap "rm -rf '$smoke'" EXIT
(cd "$smoke" && unzip -q "$zipFile") || fail "the zip does not unpack"
unpacked="$smoke/$package"
zipRun() { "$root/scripts/windows-wine.sh" --bare "$unpacked/textconvert.exe" "$@"; }
sameAsLinux() { # DESCRIPTION ARGUMENT...: runs both in $smoke, compares output and status
    local description="$1" windowsOut linuxOut windowsStatus=0 linuxStatus=0
    shift
    windowsOut="$(cd "$smoke" && zipRun "$@" 2>&1 | od -An -tx1)" || windowsStatus=$?
    linuxOut="$(cd "$smoke" && "$linux" "$@" 2>&1 | od -An -tx1)" || linuxStatus=$?
    if [ "$windowsOut" = "$linuxOut" ] && [ "$windowsStatus" = 0 ] && [ "$linuxStatus" = 0 ]; then
        say "the zip's $description: right"
    else
        say "the zip's $description: wrong (status $windowsStatus, Linux $linuxStatus)"
        say "    Windows: $(echo $windowsOut | cut -c1-300)"
        say "    Linux:   $(echo $linuxOut | cut -c1-300)"
        status=1
    fi
}
sameAsLinux "--version" --version
printf '\310\305\314\314\317\r' >"$smoke/hello.seq"
sameAsLinux "--to-ascii of a file" --to-ascii hello.seq
if command -v cc1541 >/dev/null; then
    cc1541 -n SMOKE -i 64 -f HELLO -T SEQ -w "$smoke/hello.seq" "$smoke/smoke.d64" >/dev/null
    sameAsLinux "--list of a D64" --list smoke.d64
    # A write into the image, then its listing, on Windows: the same files and free blocks.
    (cd "$smoke" && zipRun --to-petscii -o smoke.d64/new.seq hello.seq) || status=1
    sameAsLinux "--list of a D64 written into" --list smoke.d64
else
    say "cc1541 is missing: the zip's D64 listing is not checked"
    status=1
fi
# The window, offscreen, with a file: it must still be up when the time runs out.
windowStatus=0
(cd "$smoke" && WINEQT_QPA_PLATFORM=offscreen timeout -k 5 20 \
    "$root/scripts/windows-wine.sh" --bare "$unpacked/textconvert.exe" hello.seq \
    >"$smoke/window.log" 2>&1) || windowStatus=$?
# What it said (the offscreen plugin's notes, Wine's) is shown only when it did not stay up.
if [ "$windowStatus" = 124 ] && ! grep -q "cannot open the window" "$smoke/window.log"; then
    say "the zip's window with a file: stayed up"
else
    say "the zip's window with a file: ended with status $windowStatus: $(head -c 300 "$smoke/window.log")"
    status=1
fi
if [ "$status" = 0 ]; then say "every check passed"; else say "some checks failed"; fi
exit "$status"
