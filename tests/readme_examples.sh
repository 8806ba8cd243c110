#!/usr/bin/env bash
# The examples in the README and in the user's pages under docs/ run as written.
#
# In those pages a fenced block marked `sh` is an example: the blocks of a page run in order,
# in one shell that starts in the source folder, with the built program first on the PATH, and
# every command in them must succeed. A `text` block right after an `sh` block (nothing but
# blank lines between them) is what that example prints, standard output and standard error
# together, and must be exactly that (tabs may be written as the spaces they stand for). A
# block marked `sh no-run` shows commands that cannot run here (they install, build, or need a
# display or root); any other block is shown, not run. No example may write into the source
# folder: the tour and the pages make their files in a scratch folder of their own.
#
# Usage: readme_examples.sh PROGRAM SOURCE-FOLDER
set -euo pipefail
program="$(realpath "$1")"
source_dir="$(realpath "$2")"
pages=(README.md docs/command-line.md docs/conversions.md docs/formats.md docs/saving.md
       docs/windows-guide.md)
seconds=300

# The examples run in an environment of their own; a sanitizer build keeps its options.
sanitizer_options=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -z "${!name:-}" ] || sanitizer_options+=("$name=${!name}")
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "readme examples: $*"
    failures=$((failures + 1))
}

# Writes each example of page $1 (named $3 in messages) into folder $2 as N.sh, the line its
# block starts on as N.line, and the output shown after it as N.out.
extract() {
    awk -v dir="$2" -v page="$3" '
        function open_block(kind_, name) { kind = kind_; file = name; printf "" > file }
        !inside && /^ *```/ {
            # A fence may be indented, as in a list; its lines lose that indent.
            indent = index($0, "`") - 1
            info = substr($0, indent + 4)
            sub(/^[ \t]+/, "", info)
            split(info, words, /[ \t]+/)
            inside = 1
            if (words[1] == "sh" && words[2] == "") {
                n++
                print NR > (dir "/" n ".line")
                close(dir "/" n ".line")
                open_block("sh", dir "/" n ".sh")
            } else if (words[1] == "sh" && words[2] != "no-run") {
                printf "readme examples: %s, line %d: an sh block is run unless marked \"sh no-run\", not \"%s\"\n", \
                    page, NR, info
                bad = 1
                kind = "shown"
            } else if (words[1] == "text" && after_example) {
                open_block("output", dir "/" n ".out")
            } else {
                kind = "shown"
            }
            next
        }
        inside && /^ *```[ \t]*$/ {
            inside = 0
            if (kind != "shown")
                close(file)
            after_example = kind == "sh"
            next
        }
        inside {
            line = $0
            for (i = 0; i < indent && substr(line, 1, 1) == " "; i++)
                line = substr(line, 2)
            if (kind != "shown")
                print line > file
            next
        }
        /^[ \t]*$/ { next }
        { after_example = 0 }
        END { exit bad }
    ' "$1"
}

for page in "${pages[@]}"; do
    failures_before=$failures
    [ -f "$source_dir/$page" ] || { fail "$page is missing"; continue; }
    work="$scratch/${page//\//_}"
    mkdir -p "$work/examples" "$work/home" "$work/tmp"
    extract "$source_dir/$page" "$work/examples" "$page" || { fail "$page: a block is marked wrongly"; continue; }
    count="$(find "$work/examples" -name '*.sh' | wc -l)"

    # One shell for the whole page, so that a later example finds the files and the folder an
    # earlier one left; each example's output goes to its own file.
    driver="$work/driver.sh"
    printf 'set -eo pipefail\ncd %q\n' "$source_dir" > "$driver"
    for ((i = 1; i <= count; i++)); do
        {
            printf 'echo %d > %q\n{\n' "$i" "$work/current"
            cat "$work/examples/$i.sh"
            printf '\n} > %q 2>&1\n' "$work/examples/$i.got"
        } >> "$driver"
    done

    touch "$work/stamp"
    status=0
    ran=$count
    timeout "$seconds" env -i PATH="$(dirname "$program"):/usr/local/bin:/usr/bin:/bin" \
        HOME="$work/home" TMPDIR="$work/tmp" LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=dumb \
        QT_QPA_PLATFORM=offscreen "${sanitizer_options[@]}" bash "$driver" || status=$?
    if [ "$status" -ne 0 ]; then
        i="$(cat "$work/current" 2>/dev/null || echo 1)"
        ran=$((i - 1))
        if [ "$status" -eq 124 ]; then
            fail "$page: the examples did not finish within $seconds s (the last one started at line $(cat "$work/examples/$i.line"))"
        else
            fail "$page: the example at line $(cat "$work/examples/$i.line") failed (status $status):"
        fi
        sed 's/^/    | /' "$work/examples/$i.sh"
        echo "  it printed:"
        sed 's/^/    | /' "$work/examples/$i.got" 2>/dev/null || true
    fi
    # What the examples that ran printed, against what the page shows.
    for ((i = 1; i <= ran; i++)); do
        expected="$work/examples/$i.out"
        [ -e "$expected" ] || continue
        if ! difference="$(diff <(expand "$expected") <(expand "$work/examples/$i.got"))"; then
            fail "$page: the example at line $(cat "$work/examples/$i.line") prints otherwise than shown (< shown, > printed):"
            printf '%s\n' "$difference" | sed 's/^/    /'
        fi
    done

    # The build folders, this one among them, are written by the other tests.
    written="$(find "$source_dir" -mindepth 1 \( -name .git -o -path "$source_dir/build*" -o \
                    -path "$(dirname "$program")" \) -prune -o -newer "$work/stamp" -print)"
    [ -z "$written" ] || fail "$page: the examples wrote into the source folder: $written"
    if [ "$failures" -eq "$failures_before" ]; then
        echo "readme examples: $page: $count examples, each ran as shown"
    fi
done
[ "$failures" -eq 0 ]
