#!/usr/bin/env bash
# Builds the Debian package dist/textconvert_VERSION_amd64.deb, the Debian way: the source archive
# (scripts/source-tarball.sh, left beside it in dist/) is unpacked into a work folder and built
# there by dpkg-buildpackage from debian/, its dependencies found by dpkg-shlibdeps; then lintian
# looks at it and any error it reports fails the build. Prints the package's path last.
#   scripts/debian.sh [WORK-FOLDER]        (default: build-debian in the checkout)
# JOBS sets the number of compile jobs (default: the machine's processors).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$root/build-debian}"
jobs="${JOBS:-$(nproc)}"
case "$jobs" in
    '' | *[!0-9]* | 0) echo "debian.sh: JOBS must be a number of jobs, not '$jobs'" >&2; exit 2 ;;
esac

say() { echo "debian.sh: $*"; }
fail() {
    echo "debian.sh: $*" >&2
    exit 1
}

"$root/scripts/setup.sh"
for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

tarball="$("$root/scripts/source-tarball.sh" "$root/dist")"
say "source: $tarball"
name="$(basename "$tarball" .tar.xz)"
version="${name#textconvert-}"
rm -rf "$work"
mkdir -p "$work"
tar -C "$work" -xJf "$tarball"
source="$work/$name"
[ -f "$source/debian/control" ] || fail "the source archive holds no debian/ folder"
changelogVersion="$(cd "$source" && dpkg-parsechangelog -S Version)"
[ "$changelogVersion" = "$version" ] ||
    fail "debian/changelog is at version $changelogVersion, the program at $version"

# Built as an ordinary user would: the package needs no root (Rules-Requires-Root: no).
say "building the package with $jobs jobs (log: $work/build.log)"
(cd "$source" && dpkg-buildpackage -b -us -uc -j"$jobs") >"$work/build.log" 2>&1 ||
    fail "dpkg-buildpackage failed; see $work/build.log"
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
package="$work/textconvert_${version}_$arch.deb"
[ -f "$package" ] || fail "dpkg-buildpackage made no $(basename "$package")"

say "lintian:"
status=0
lintian --fail-on error --tag-display-limit 0 --color never \
    "$work/textconvert_${version}_$arch.changes" >"$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" | sed 's/^/    /' || true
[ "$status" = 0 ] || fail "lintian reports errors (or failed: status $status)"

mkdir -p "$root/dist"
cp "$package" "$root/dist/"
# The unpacked source with its build (about 800 MB, most of it debugging information) goes; the
# packages, the logs and lintian's words stay.
rm -rf "$source"
echo "$root/dist/$(basename "$package")"
