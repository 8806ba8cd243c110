#!/usr/bin/env bash
# The manual page and `textconvert --help` name the same options, the page has the usual
# sections and says that -- ends the options, and groff renders it without a warning.
set -euo pipefail
program="$1"
page="$2"
fail() { echo "man page check: $*"; exit 1; }
help="$("$program" --help)" || fail "textconvert --help failed"

# --help: the option column of the lines between "Options:" and "Arguments:".
from_help="$(printf '%s\n' "$help" | sed -n '/^Options:/,/^Arguments:/p' |
    grep -E '^  -' | sed -E 's/^  (-[^ ,]+(, -[^ ]+)?).*/\1/' |
    grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u)"
[ -n "$from_help" ] || fail "no options found in --help"

# The page: the tag line after each .TP of the OPTIONS section, with \- as -.
options_section="$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page")"
from_page="$(printf '%s\n' "$options_section" | sed -n '/^\.TP/{n;p}' | sed 's/\\-/-/g' |
    grep -oE -- '(^|[ "])--?[a-z][a-z0-9-]*' | sed 's/^[ "]//' | sort -u)"
[ -n "$from_page" ] || fail "no options found in the page"

missing_in_page="$(comm -23 <(printf '%s\n' "$from_help") <(printf '%s\n' "$from_page"))"
missing_in_help="$(comm -13 <(printf '%s\n' "$from_help") <(printf '%s\n' "$from_page"))"
[ -z "$missing_in_page" ] || fail "in --help but not in the page:" $missing_in_page
[ -z "$missing_in_help" ] || fail "in the page but not in --help:" $missing_in_help

# The values the page's synopsis gives --as are those of --help.
help_as="$(printf '%s\n' "$help" | grep -oE -- '--as [a-z|]+' | head -n 1)"
page_as="$(sed 's/\\-/-/g' "$page" | grep -oE -- '--as " [a-z|]+' | head -n 1 | sed 's/ " / /')"
[ "$help_as" = "$page_as" ] || fail "--help has '$help_as' but the page's synopsis '$page_as'"

# The commands whose -d outputs end in .seq, as --help names them, are those the page names.
seq_commands() { grep -oE -- '\.seq \([^)]*\)' | head -n 1 | grep -oE -- '--[a-z-]+' | sort; }
help_seq="$(printf '%s\n' "$help" | sed -n '/^  -d, --directory/,/^  -h, --help/p' | tr -s ' \n' ' ' |
    seq_commands)"
page_seq="$(sed -n '/^\.BR \\-d /,/^\.TP/p' "$page" | sed 's/\\-/-/g; s/^\.B //' |
    tr -s ' \n' ' ' | seq_commands)"
[ -n "$help_seq" ] && [ "$help_seq" = "$page_seq" ] ||
    fail "-d writes .seq for" $help_seq "but the page says" $page_seq

for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES; do
    grep -qE "^\.SH \"?$section\"?$" "$page" || fail "no section $section"
done
printf '%s\n' "$options_section" | grep -qx '\.B \\-\\-' || fail "the page does not list --"

if command -v groff >/dev/null; then
    warnings="$(groff -man -ww -z "$page" 2>&1)"
    [ -z "$warnings" ] || fail "groff warns: $warnings"
else
    echo "man page check: groff not installed, rendering not checked"
fi
echo "man page check: $(printf '%s\n' "$from_help" | wc -l) options in both"
