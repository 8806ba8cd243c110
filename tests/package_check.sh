#!/usr/bin/env bash
# Builds the Debian package (scripts/debian.sh), installs it on this machine with apt-get as a user
# does, runs the installed program from /usr/bin (--version, --list of a disk image, a picture,
# the window on the offscreen platform) and purges it again: every file it installed must be gone
# and the desktop's caches must know its types and its entry no more than before.
#   tests/package_check.sh WORK-FOLDER [PROGRAM]
# PROGRAM (a build of the same source) gives the listing the installed program must give.
# Needs root, apt-get, dpkg-buildpackage, debhelper and lintian: where one is missing it skips
# (status 77) saying why; a tool that fails fails the check. One check runs at a time on a
# machine; it refuses to touch a textconvert that is installed already.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
work="$1"
reference="${2:-}"
if [ -n "$reference" ]; then reference="$(realpath "$reference")"; fi

say() { echo "package check: $*"; }
fail() {
    echo "package check: FAILED: $*" >&2
    exit 1
}
skip() {
    echo "package check: skipped: $*"
    exit 77
}

[ "$(id -u)" = 0 ] || skip "installing a package into /usr needs root"
for tool in apt-get dpkg-buildpackage dh lintian flock; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done

# Two checks at once would install and purge the same package under each other.
mkdir -p /run/lock
exec 8>/run/lock/textconvert-package-check.lock
if ! flock -n 8; then
    say "waiting for another package check on this machine to end (at most 30 minutes)"
    flock -w 1800 8 || fail "another package check held the machine's lock for 30 minutes"
fi

installedState() { dpkg-query -W -f='${db:Status-Abbrev}' textconvert 2>/dev/null || true; }
case "$(installedState)" in
    '' | un*) ;;
    *) fail "textconvert is installed on this machine already ($(installedState)); the check" \
        "installs and purges its own package, so it leaves that one alone" ;;
esac

mkdir -p "$work"
deb="$("$root/scripts/debian.sh" "$work/build" | tail -n 1)"
[ -f "$deb" ] || fail "scripts/debian.sh made no package"
say "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

scratch="$(mktemp -d)"
# Whatever happens below, the machine is left without the package.
cleanup() {
    case "$(installedState)" in
        '' | un*) ;;
        *) "$root/scripts/apt-get.sh" purge -y -qq textconvert >/dev/null || true ;;
    esac
    rm -rf "$scratch"
}
trap cleanup EXIT

# What the package holds, and which of those paths the machine has before: the folders it shares
# with other packages, and no file.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort \
    >"$scratch/contents"
: >"$scratch/present-before"
while IFS= read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        [ -d "$path" ] || fail "$path is on this machine already, from no package of ours"
        echo "$path" >>"$scratch/present-before"
    fi
done <"$scratch/contents"

typesKnown() { # the package's file types the MIME cache knows, and its entry in the desktop's
    grep -hE '^application/x-(commodore-seq|d64|d71|d81)$' /usr/share/mime/types 2>/dev/null || true
    grep -ho 'textconvert\.desktop' /usr/share/applications/mimeinfo.cache 2>/dev/null | sort -u ||
        true
}
typesKnown >"$scratch/types-before"

# apt-get installs nothing beside the package: what it needs is on the machine already (Debian
# 12's Qt, QScintilla and zlib, and the faces it recommends, which scripts/setup.sh installs).
apt-get -s install "$deb" >"$scratch/simulated" 2>&1 || fail "apt-get cannot install it:
$(cat "$scratch/simulated")"
others="$(sed -n 's/^Inst \([^ ]*\).*/\1/p' "$scratch/simulated" | grep -vx textconvert || true)"
[ -z "$others" ] || fail "installing it would also install $(tr '\n' ' ' <<<"$others"); scripts/setup.sh" \
    "should install them, so that the purge leaves the machine as it was"

say "apt-get install $deb"
"$root/scripts/apt-get.sh" install -y -qq "$deb" >"$scratch/install.log" 2>&1 ||
    fail "apt-get install failed: $(cat "$scratch/install.log")"
[ "$(installedState)" = "ii " ] || fail "after apt-get install textconvert is '$(installedState)'"
dpkg -L textconvert | grep -vx '/\.' | sort >"$scratch/listed"
diff -u "$scratch/contents" "$scratch/listed" >"$scratch/listed.diff" ||
    fail "dpkg -L does not list what the package holds: $(cat "$scratch/listed.diff")"

# The installed program, found on a plain PATH, in a folder of its own with no settings.
run() { (cd "$scratch" && env -i PATH=/usr/bin:/bin HOME="$scratch" LANG=C.UTF-8 "$@"); }
[ "$(run sh -c 'command -v textconvert')" = /usr/bin/textconvert ] ||
    fail "textconvert on the PATH is not /usr/bin/textconvert"
version="$(run textconvert --version)" || fail "textconvert --version failed"
[[ "$version" == "textconvert "[0-9]* ]] || fail "--version says: $version"
[[ "$version" == *"Licence GPL-3.0-or-later"* ]] || fail "--version names no licence: $version"
say "textconvert --version: $(head -n 1 <<<"$version")"

cp "$root/tests/data/geos-disk.d64" "$scratch/disk.d64"
listing="$(run textconvert --list disk.d64)" || fail "textconvert --list failed: $listing"
[[ "$listing" == *README.TXT* ]] || fail "--list of a disk image shows no README.TXT: $listing"
if [ -n "$reference" ]; then
    [ "$listing" = "$(cd "$scratch" && "$reference" --list disk.d64)" ] ||
        fail "the installed program lists disk.d64 otherwise than $reference"
fi
say "textconvert --list disk.d64: $(wc -l <<<"$listing") lines"

printf 'HELLO\r' >"$scratch/hello.seq"
run textconvert --screen hello.seq --png hello.png || fail "--screen --png failed"
[ "$(head -c 8 "$scratch/hello.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "--screen --png wrote no PNG"

# The window with a file, offscreen: it has loaded its module from /usr/lib/textconvert once its
# main thread waits for events (the window's loop, in poll or ppoll, as the kernel's wait channel
# or, where that is hidden, the system call in progress says). Looked at every 0.1 s, for at
# most 60 s.
waitsForEvents() {
    local channel call
    channel="$(cat "/proc/$1/wchan" 2>/dev/null || true)"
    [ "$channel" != do_sys_poll ] || return 0
    read -r call _ <"/proc/$1/syscall" 2>/dev/null || return 1
    [ "$call" = 7 ] || [ "$call" = 271 ] # poll, ppoll on x86-64
}
(cd "$scratch" && exec env -i PATH=/usr/bin:/bin HOME="$scratch" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch" textconvert hello.seq \
    >"$scratch/window.log" 2>&1) &
window=$!
up=0
for _ in $(seq 600); do
    kill -0 "$window" 2>/dev/null || break
    if grep -q ' /usr/lib/textconvert/textconvert-window\.so$' "/proc/$window/maps" 2>/dev/null &&
        waitsForEvents "$window"; then
        up=1
        break
    fi
    sleep 0.1
done
if [ "$up" = 1 ] && kill -0 "$window" 2>/dev/null; then
    kill "$window"
    wait "$window" 2>/dev/null || true
    ! grep -qE 'textconvert:|cannot open the window' "$scratch/window.log" ||
        fail "the window said: $(cat "$scratch/window.log")"
    say "the window, offscreen: opened with hello.seq"
else
    status=0
    kill "$window" 2>/dev/null || true
    wait "$window" || status=$?
    fail "the window did not come up (status $status, after 60 s at most): $(cat "$scratch/window.log")"
fi
typesKnown >"$scratch/types-installed"
grep -qx 'application/x-d64' "$scratch/types-installed" ||
    fail "the MIME cache does not know application/x-d64 once the package is installed"
if command -v update-desktop-database >/dev/null; then
    grep -qx 'textconvert\.desktop' "$scratch/types-installed" ||
        fail "the desktop's cache of file types does not name textconvert.desktop once installed"
fi

say "apt-get purge textconvert"
"$root/scripts/apt-get.sh" purge -y -qq textconvert >"$scratch/purge.log" 2>&1 ||
    fail "apt-get purge failed: $(cat "$scratch/purge.log")"
[ -z "$(installedState)" ] || [[ "$(installedState)" == un* ]] ||
    fail "after apt-get purge textconvert is '$(installedState)'"
left=""
while IFS= read -r path; do
    grep -qxF "$path" "$scratch/present-before" && continue
    if [ -e "$path" ] || [ -L "$path" ]; then left+=" $path"; fi
done <"$scratch/listed"
[ -z "$left" ] || fail "left after the purge:$left"
typesKnown >"$scratch/types-after"
diff -u "$scratch/types-before" "$scratch/types-after" >"$scratch/types.diff" ||
    fail "the desktop's caches differ from before the install: $(cat "$scratch/types.diff")"
say "purged: none of its $(wc -l <"$scratch/listed") paths is left but the $(wc -l \
    <"$scratch/present-before") shared folders"
