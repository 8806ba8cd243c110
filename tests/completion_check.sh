#!/usr/bin/env bash
# The bash completion offers the options and their values, and the files inside a disk image
# made by cc1541 (and its G64, and a ZipCode set of it), names with blanks and shell syntax among
# them, without running any of it.
set -euo pipefail
program="$(realpath "$1")"
script="$(realpath "$2")"
fail() { echo "completion check: $*"; exit 1; }
command -v cc1541 >/dev/null || { echo "completion check: cc1541 not installed, skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'hello\r' >note.seq
cc1541 -n "WORK" -f "hello" -w note.seq -f "my file" -w note.seq -f 'a$(touch ran)b' -w note.seq \
    disk.d64 >cc1541.out 2>&1 || fail "cc1541 failed: $(cat cc1541.out)"
cp disk.d64 "my disk.d64"

mkdir bin
ln -s "$program" bin/textconvert
export PATH="$work/bin:$PATH"
# shellcheck source=/dev/null
source "$script"
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _textconvert
    local IFS='|'
    printf '%s' "${COMPREPLY[*]}"
}
expect() {
    local want="$1"
    shift
    local got
    got="$(offered "$@")"
    [ "$got" = "$want" ] || fail "for '$*' offered '$got', not '$want'"
}
expect '--to-ascii' textconvert --to-a
expect '--output' textconvert --out
expect '--version' textconvert --ver
expect 'cr|crlf' textconvert --to-petscii --eol c
expect 'light-red|light-green|light-blue|light-grey' textconvert --screen --border light-
expect 'disk.d64/hello.prg|disk.d64/my file.prg|disk.d64/a$(touch ran)b.prg' \
    textconvert --to-ascii disk.d64/
expect 'disk.d64/my file.prg' textconvert --to-ascii disk.d64/m
expect 'disk.d64/a$(touch ran)b.prg' textconvert disk.d64/a
expect 'my disk.d64/hello.prg' textconvert 'my\ disk.d64/h'
expect 'my disk.d64/hello.prg' textconvert "'my disk.d64/h"
expect 'my disk.d64' textconvert 'my\ d'
expect '' textconvert note.seq/
# An archive lists no free blocks: its last file is offered too.
if command -v cbmconvert >/dev/null; then
    cbmconvert -L pack.lnx -d disk.d64 >cbmconvert.out 2>&1 ||
        fail "cbmconvert failed: $(cat cbmconvert.out)"
    expect 'pack.lnx/hello.prg|pack.lnx/my file.prg|pack.lnx/a$(touch ran)b.prg' \
        textconvert --to-ascii pack.lnx/
fi
# A G64 and a ZipCode set list their files as the D64 they hold.
cp disk.d64 gcr.d64
cc1541 -g disk.g64 gcr.d64 >cc1541.out 2>&1 || fail "cc1541 -g failed: $(cat cc1541.out)"
expect 'disk.g64/my file.prg' textconvert --to-ascii disk.g64/m
"$program" --copy disk.d64 -o '1!games' 2>/dev/null || fail "the set was not written"
expect '3!games/my file.prg' textconvert --to-ascii '3!games/m'
[ ! -e ran ] || fail "a name in the image was run as a command"
echo "completion check: passed"
