#!/usr/bin/env bash
# Cross-builds the program and its tests for 64-bit Windows with mingw-w64 on Debian 12, and packs
# dist/textconvert-VERSION-windows-x86_64.zip and its installer, -setup.exe, beside the source
# archive (scripts/source-tarball.sh).
#   scripts/windows.sh [BUILD-FOLDER]                  build and pack (default: build-windows)
#   scripts/windows.sh --check [BUILD-FOLDER]          then run every test under Wine and check
#                                                      the zip and the installer as a user has them
#   scripts/windows.sh --package-check [BUILD-FOLDER]  build the program alone, pack and check the
#                                                      zip and the installer; where a tool or the
#                                                      cached Qt is missing it installs and builds
#                                                      nothing and ends with status 77, saying why
# Qt (Core, Gui, Widgets, Test) and QScintilla are built from Debian's own sources once, into a
# cache outside the checkout (TEXTCONVERT_WINDOWS_CACHE, default ~/.cache/textconvert-windows),
# keyed by Debian's Qt version, which the host's moc and rcc must match, and by a hash of the
# recipe below; a later run finds them there and builds only the program. JOBS sets the number of
# compile jobs (default: the machine's processors).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
mode=build
case "${1:-}" in
    --check) mode=check; shift ;;
    --package-check) mode="package-check"; shift ;;
esac
case "${1:-}" in
    -*)
        echo "usage: $0 [--check | --package-check] [BUILD-FOLDER]" >&2
        exit 2
        ;;
esac
build="$(realpath -m "${1:-$root/build-windows}")"
cache="${TEXTCONVERT_WINDOWS_CACHE:-$HOME/.cache/textconvert-windows}"
export TEXTCONVERT_WINDOWS_CACHE="$cache"
toolchain="$root/cmake/mingw-w64-toolchain.cmake"

say() { echo "windows.sh: $*"; }
fail() {
    echo "windows.sh: $*" >&2
    exit 1
}
skip() {
    echo "windows.sh: skipped: $*"
    exit 77
}

# As many compile jobs as the machine has processors, or JOBS; niced, the machine may be shared.
jobs="${JOBS:-$(nproc)}"
case "$jobs" in
    '' | *[!0-9]* | 0) fail "JOBS must be a number of jobs, not '$jobs'" ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# What the cross build, the packing and the checks need: the compilers, mingw's zlib, Wine, NSIS,
# the faces the zip carries and the host's Qt tools.
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
          libz-mingw-w64-dev libz-mingw-w64 wine wine64 dpkg-dev cmake ninja-build zip unzip nsis
          fonts-sixtyfour fonts-unifont fonts-dejavu-core xvfb xdotool cc1541
          qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev)
missingPackages() {
    local p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}
installMissing() {
    local missing
    mapfile -t missing < <(missingPackages)
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    # Another apt-get or dpkg that holds the package system's lock is waited for.
    $sudo "$root/scripts/apt-get.sh" update -qq
    $sudo "$root/scripts/apt-get.sh" install -y -qq --no-install-recommends "${missing[@]}"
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
    $sudo "$root/scripts/apt-get.sh" update -qq
}

# Unpacks Debian's source package NAME at VERSION under the cache once; prints its folder.
sourceFolder() {
    local name="$1" version="$2" folder="$cache/sources/$1-$2"
    if [ ! -e "$folder/.complete" ]; then
        [ "$mode" != package-check ] || skip "the source of $name $version is not in $cache"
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

# Unpacks Debian's binary package NAME, as apt would install it now, under the cache once
# without installing it; prints the folder it is unpacked in (its usr/ is there). For faces the
# zip carries that the machine need not have: installed, they would become the Linux program's.
unpackedPackage() {
    local name="$1" version folder
    version="$(apt-cache policy "$name" | sed -n 's/^ *Candidate: //p')"
    if [ -z "$version" ] || [ "$version" = "(none)" ]; then fail "apt knows no package $name"; fi
    folder="$cache/packages/$name-$version"
    if [ ! -e "$folder/.complete" ]; then
        [ "$mode" != package-check ] || skip "$name $version is not unpacked in $cache"
        rm -rf "$folder"
        mkdir -p "$folder/deb"
        (cd "$folder/deb" && apt-get download -qq -o APT::Sandbox::User="$(id -un)" \
            "$name=$version" >&2) ||
            fail "could not fetch $name $version"
        dpkg-deb -x "$folder"/deb/*.deb "$folder/root"
        touch "$folder/.complete"
    fi
    echo "$folder/root"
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
    # use, needs FreeType. zlib is Qt's own, inside Qt6Core: a DLL named zlib1.dll would be
    # Wine's there (Wine's own DLLs load theirs by that name first), not the one shipped.
    (cd "$work" && nice -n 10 "$source/configure" -prefix "$prefix" -release -shared \
        -xplatform win32-g++ -qt-host-path /usr \
        -nomake examples -nomake tests -nomake benchmarks \
        -no-opengl -no-dbus -no-vulkan -no-libjpeg -no-feature-gif \
        -qt-pcre -qt-harfbuzz -qt-libpng -qt-freetype -qt-zlib -qt-doubleconversion \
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

if [ "$mode" = package-check ]; then
    mapfile -t missing < <(missingPackages)
    [ ${#missing[@]} -eq 0 ] ||
        skip "${missing[*]} not installed (scripts/windows.sh installs them)"
else
    installMissing
    addSourceList
fi

qtVersion="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"
qsciVersion="$(dpkg-query -W -f='${source:Version}' libqscintilla2-qt6-dev)"
qtKey="$qtVersion-$(recipeHash "Qt recipe")"
qt="$cache/qt-$qtKey"
qsci="$cache/qscintilla-$qsciVersion-$(recipeHash "QScintilla recipe" \
    "$root/cmake/windows-qscintilla/CMakeLists.txt")-qt-$qtKey"

if [ -e "$qt/.complete" ]; then
    say "Qt $qtVersion for Windows found in $qt"
else
    [ "$mode" != package-check ] ||
        skip "no Qt for Windows in $qt (scripts/windows.sh builds it once, in about 5 to 30 minutes)"
    started=$SECONDS
    buildQt "$(sourceFolder qt6-base "$qtVersion")" "$qt"
    say "Qt fetched and built in $((SECONDS - started)) s"
fi
if [ -e "$qsci/.complete" ]; then
    say "QScintilla $qsciVersion for Windows found in $qsci"
else
    [ "$mode" != package-check ] || skip "no QScintilla for Windows in $qsci"
    started=$SECONDS
    buildQScintilla "$(sourceFolder qscintilla2 "$qsciVersion")" "$qsci" "$qt"
    say "QScintilla fetched and built in $((SECONDS - started)) s"
fi
[ "${TEXTCONVERT_WINDOWS_CACHE_ONLY:-0}" = 1 ] && exit 0
qtSource="$(sourceFolder qt6-base "$qtVersion")"
qsciSource="$(sourceFolder qscintilla2 "$qsciVersion")"
liberation="$(unpackedPackage fonts-liberation2)"
linux="${TEXTCONVERT_LINUX_BUILD:-$root/build}/textconvert"
if [ "$mode" != build ] && [ ! -x "$linux" ]; then
    fail "no Linux build to compare with at $linux (scripts/build.sh build)"
fi

# What the project's code that uses QScintilla needs on Windows: its classes imported from the DLL
# (without this, connecting to QsciScintillaBase's signals fails at run time).
cxxFlags="-DQSCINTILLA_DLL"
windowsCMake=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$toolchain"
              -DTEXTCONVERT_WINDOWS_QT="$qt" -DTEXTCONVERT_WINDOWS_QSCINTILLA="$qsci"
              -DTEXTCONVERT_WINDOWS_FACE_ROOTS="$liberation")

# The whole program, with its tests (the package check builds the program alone). A source that
# fails to compile is listed and the build goes on past it (-k 0), so that one run shows every
# such source; the check then fails.
mkdir -p "$build"
say "configuring the program for Windows in $build"
cmake -S "$root" -B "$build" "${windowsCMake[@]}" -DTEXTCONVERT_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$cxxFlags" >"$build/configure.log" 2>&1 ||
    fail "configuring the program for Windows failed; see $build/configure.log"
targets=()
[ "$mode" != package-check ] || targets=(--target textconvert)
say "building the program for Windows with $jobs jobs (log: $build/build.log)"
programBuilt=0
if nice -n 10 cmake --build "$build" --parallel "$jobs" "${targets[@]}" -- -k 0 \
    >"$build/build.log" 2>&1; then
    programBuilt=1
    if [ "$mode" = package-check ]; then say "the program built"; else say "the program and its tests built"; fi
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
copyright="$(sed -n 's/^set(TEXTCONVERT_COPYRIGHT "\(.*\)")$/\1/p' "$root/CMakeLists.txt")"
licence="$(sed -n 's/^set(TEXTCONVERT_LICENCE "\(.*\)")$/\1/p' "$root/CMakeLists.txt")"
package="textconvert-$version-windows-x86_64"
zipFile="$root/dist/$package.zip"
installer="$root/dist/$package-setup.exe"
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
# The version of a Debian package the zip takes from: installed, or unpacked into the cache.
packageVersion() {
    if [ "$1" = fonts-liberation2 ]; then
        basename "$(dirname "$liberation")" | sed 's/^fonts-liberation2-//'
    else
        dpkg-query -W -f='${Version}' "$1"
    fi
}
# A text file for Windows' editors: CR LF line ends.
windowsText() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }

# The licences of everything the zip holds, with an index that says which is whose and where each
# part's source is.
packLicences() {
    local folder="$1" package notice
    mkdir -p "$folder"
    windowsText "$root/LICENSE" "$folder/GPL-3.0.txt"
    windowsText "$qtSource/LICENSES/LGPL-3.0-only.txt" "$folder/LGPL-3.0.txt"
    {
        echo "TextConvert $version"
        echo "$copyright"
        echo
        echo "TextConvert is free software: you can redistribute it and/or modify it under the"
        echo "terms of the GNU General Public License as published by the Free Software"
        echo "Foundation, either version 3 of the License, or (at your option) any later version"
        echo "(GPL-3.0.txt). It is distributed in the hope that it will be useful, but WITHOUT ANY"
        echo "WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A"
        echo "PARTICULAR PURPOSE. See the GNU General Public License for more details."
        echo
        echo "Its tables of PETSCII and Unicode characters are made from the maps published in"
        echo "the c64ref repository, under this licence:"
        echo
        cat "$root/data/petscii-unicode/LICENSE"
    } >"$folder/TextConvert.txt.lf"
    windowsText "$folder/TextConvert.txt.lf" "$folder/TextConvert.txt"
    rm "$folder/TextConvert.txt.lf"
    windowsText "$qtSource/debian/copyright" "$folder/Qt.txt"
    windowsText "$qsciSource/debian/copyright" "$folder/QScintilla.txt"
    windowsText /usr/share/doc/libz-mingw-w64/copyright "$folder/zlib.txt"
    windowsText /usr/share/doc/gcc-mingw-w64-base/copyright "$folder/gcc-runtime.txt"
    windowsText /usr/share/doc/mingw-w64-x86-64-dev/copyright "$folder/mingw-w64-runtime.txt"
    while read -r _ package notice; do
        [ -e "$folder/$package.txt" ] || windowsText "$notice" "$folder/$package.txt"
    done <"$build/fonts/packages.txt"
    # Each part's Debian package and version, for the index.
    local faces="" p
    for p in $(cut -d' ' -f2 "$build/fonts/packages.txt" | sort -u); do
        faces+="${faces:+, }$p $(packageVersion "$p")"
    done
    sed -e "s/@VERSION@/$version/g" -e "s/@QT@/$qtVersion/g" -e "s/@QSCINTILLA@/$qsciVersion/g" \
        -e "s/@ZLIB@/$(packageVersion libz-mingw-w64)/g" \
        -e "s/@GCC@/$(packageVersion gcc-mingw-w64-x86-64-posix-runtime)/g" \
        -e "s/@MINGW@/$(packageVersion mingw-w64-x86-64-dev)/g" -e "s/@FACES@/$faces/g" \
        "$root/data/windows-licences.txt" >"$folder/README.txt.lf"
    windowsText "$folder/README.txt.lf" "$folder/README.txt"
    rm "$folder/README.txt.lf"
}

# The folder the zip holds and the installer installs: the program, the modules it loads, every
# DLL they and the plugins need (followed through the DLLs themselves), the plugins, the help
# files, the faces and the licences.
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
    # Qt looks for its plugins beside the program, not where it was built; the offscreen platform
    # that draws --png's pictures reads its faces from the fonts folder under Libraries.
    printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nLibraries = .\r\n' >"$stage/qt.conf"
    cp "$root/data/TextConversionHelp01.txt" "$root/data/TCOpenHelp.txt" "$stage/"
    cp "$build"/fonts/*.ttf "$build"/fonts/*.otf "$stage/fonts/"
    packLicences "$stage/licences"
    sed "s/@VERSION@/$version/" "$root/data/windows-readme.txt" >"$stage/README.txt.lf"
    windowsText "$stage/README.txt.lf" "$stage/README.txt"
    rm "$stage/README.txt.lf"
}

# The installer, from the same folder: makensis with the installer's script, and the lines that
# remove each of its files and then its folders, deepest first.
packInstaller() {
    local stage="$1" removal="$build/package/removal.nsh" path
    {
        # shellcheck disable=SC2016 # $INSTDIR is the installer's
        (cd "$stage" && find . -type f | sed 's|^\./||' | sort) | while read -r path; do
            printf 'Delete "$INSTDIR\\%s"\n' "${path//\//\\}"
        done
        # shellcheck disable=SC2016 # $INSTDIR is the installer's
        (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while read -r path; do
            printf 'RMDir "$INSTDIR\\%s"\n' "${path//\//\\}"
        done
    } >"$removal"
    rm -f "$installer.part"
    makensis -V2 -NOCD -DVERSION="$version" -DDOTTED="$version.0.0" -DCOPYRIGHT="$copyright" \
        -DLICENCE="$licence" -DSTAGE="$stage" -DICON="$build/textconvert.ico" \
        -DOUTPUT="$installer.part" -DSIZE="$(du -sk "$stage" | cut -f1)" -DREMOVAL="$removal" \
        "$root/cmake/windows/installer.nsi" >"$build/package/makensis.log" 2>&1 ||
        fail "makensis failed; see $build/package/makensis.log"
    mv -f "$installer.part" "$installer"
}

say "packing $zipFile"
stageRoot="$build/package"
packFolder "$stageRoot/$package"
mkdir -p "$root/dist"
rm -f "$zipFile.part"
(cd "$stageRoot" && zip -q -r -9 "$zipFile.part" "$package") || fail "zip could not pack $package"
mv -f "$zipFile.part" "$zipFile"
say "packed: $zipFile ($(du -k "$zipFile" | cut -f1) KiB)"
started=$SECONDS
packInstaller "$stageRoot/$package"
say "packed: $installer ($(du -k "$installer" | cut -f1) KiB, $((SECONDS - started)) s)"
say "source: $("$root/scripts/source-tarball.sh" "$root/dist")"
# <<< Packing

[ "$mode" != build ] || exit 0

status=0
if [ "$mode" = check ]; then
    # Each test runs in a Wine prefix of its own (see windows-wine.sh), so they run in parallel.
    say "running the tests under Wine"
    [ "$programBuilt" = 1 ] || status=1
    (cd "$build" && ctest -j"$jobs" --verbose >"$build/ctest.log" 2>&1) || status=1
    grep -E '^[0-9]+% tests passed' "$build/ctest.log" | sed 's/^/windows.sh: /' ||
        say "no test ran; see $build/ctest.log"
    grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|Not Run|SEGFAULT|Exception)' "$build/ctest.log" |
        sed 's/^ */windows.sh:     failed: /' || true
    skipped="$(grep -cE '^([0-9]+: )?SKIP ' "$build/ctest.log" || true)"
    say "$skipped test cases skip on Windows (see SKIP in $build/ctest.log)"
fi

# The zip and the installer as a user meets them.
bash "$root/tests/windows_package_check.sh" "$zipFile" "$installer" "$linux" || status=1
if [ "$status" = 0 ]; then say "every check passed"; else say "some checks failed"; fi
exit "$status"
