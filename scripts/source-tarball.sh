#!/usr/bin/env bash
# Packs the program's source, as it is in this checkout, into FOLDER/textconvert-VERSION.tar.xz
# (default: dist/), the archive that goes beside every binary package; prints its path.
#   scripts/source-tarball.sh [FOLDER]
# The files are those git knows or would add (nothing it ignores: no build folder, no dist/),
# or, outside a git checkout, every file but the build folders and dist/. The archive is the same
# byte for byte for the same files: sorted names, no owners, every time that of the last commit
# (or SOURCE_DATE_EPOCH).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/dist}"
version="$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || { echo "source-tarball.sh: no version in CMakeLists.txt" >&2; exit 1; }
name="textconvert-$version"

list="$(mktemp)"
trap 'rm -f "$list" "${part:-}"' EXIT
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # A file deleted but not yet committed is still in the index: only those that exist go.
    git -C "$root" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            if [ -f "$root/$file" ] || [ -L "$root/$file" ]; then printf '%s\0' "$file"; fi
        done | LC_ALL=C sort -z >"$list"
    epoch="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}"
else
    (cd "$root" && find . -path ./.git -prune -o -path './build*' -prune -o -path ./dist -prune \
        -o \( -type f -o -type l \) ! -name '*.xwd' -printf '%P\0') | LC_ALL=C sort -z >"$list"
    epoch="${SOURCE_DATE_EPOCH:-$(date +%s)}"
fi
[ -s "$list" ] || { echo "source-tarball.sh: no files found in $root" >&2; exit 1; }

mkdir -p "$out"
archive="$out/$name.tar.xz"
part="$archive.part"
tar -C "$root" --sort=name --transform="s|^|$name/|" --format=gnu --owner=0 --group=0 \
    --numeric-owner --mode='u+rw,go=u-w' --mtime="@$epoch" \
    --null --verbatim-files-from --files-from="$list" -cf - |
    xz -6 -T1 -c >"$part"
mv -f "$part" "$archive"
echo "$archive"
