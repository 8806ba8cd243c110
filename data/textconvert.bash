# Bash completion for textconvert: its options and their values, file names, and the files
# inside a disk image (a G64 too), a tape, an archive or a ZipCode set once a word names one and a
# slash (games.d64/<Tab>, '1!games'/<Tab>).
# The word as the shell will pass it on: its backslashes and quotes taken out, nothing expanded.
_textconvert_dequote() {
    local word=$1 out='' quote='' c i
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ -n $quote && $c == "$quote" ]]; then
            quote=''
        elif [[ $quote != "'" && $c == '\' ]]; then
            i=$((i + 1))
            out+=${word:i:1}
        elif [[ -z $quote && ($c == "'" || $c == '"') ]]; then
            quote=$c
        else
            out+=$c
        fi
    done
    printf '%s' "$out"
}

# Whether a path is a file, or a folder in one: a part of it up to a slash is a file.
_textconvert_in_image() {
    local path=$1
    while :; do
        [[ -f $path ]] && return 0
        [[ $path == */* ]] || return 1
        path=${path%/*}
    done
}

_textconvert() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} word
    word=$(_textconvert_dequote "$cur")
    local program
    program=$(command -v -- "${COMP_WORDS[0]}" 2>/dev/null) || program=textconvert
    COMPREPLY=()
    case $prev in
    --eol) COMPREPLY=($(compgen -W 'cr lf crlf' -- "$cur")) ;;
    --set) COMPREPLY=($(compgen -W 'auto upper lower' -- "$cur")) ;;
    --basic) COMPREPLY=($(compgen -W '2 4' -- "$cur")) ;;
    --make-document) COMPREPLY=($(compgen -W 'geowrite speedscript geopaint' -- "$cur")) ;;
    --as) COMPREPLY=($(compgen -W 'geowrite speedscript wordwriter easyscript paperclip bankstreet geopaint generic auto' -- "$cur")) ;;
    --format) COMPREPLY=($(compgen -W 'text markdown html png pdf' -- "$cur")) ;;
    --german) COMPREPLY=($(compgen -W 'yes no auto' -- "$cur")) ;;
    --replace) ;;
    --background | --border)
        COMPREPLY=($(compgen -W 'black white red cyan purple green blue yellow orange brown
            light-red dark-grey grey light-green light-blue light-grey' -- "$cur")) ;;
    --at | --load-address | --replace) ;;
    -d)
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -d -- "$word")) ;;
    *)
        if [[ $cur == -* ]]; then
            # The options as --help names them, so the list never falls behind the program.
            COMPREPLY=($(compgen -W "$("$program" --help 2>/dev/null |
                sed -n '/^Options:/,/^Arguments:/p' | sed -nE 's/^  (-[^ ,]+(, -[^ ]+)?).*/\1/p' |
                grep -oE -- '--?[a-z][a-z0-9-]*') --" -- "$cur"))
        elif [[ $word == */* ]] && _textconvert_in_image "${word%/*}"; then
            # The names the image lists, compared as text: a name is never expanded by the shell.
            # A folder in it (a CMD disk's partition, a directory) is listed by its name and a
            # slash, and is gone into as the next part of the word.
            local image=${word%/*} typed=${word##*/} line name lines
            compopt -o filenames 2>/dev/null
            mapfile -t lines < <("$program" --list --bare "$image" 2>/dev/null)
            # Bare, without the header line. Each line is a file, its blocks, a blank and its
            # name, but a disk's last, its free blocks: every listed name ends in its type, never
            # in "free." or ")."; an archive has no such line. A GEOS file's class, or a tape
            # program's addresses, follows its name after a TAB.
            for line in "${lines[@]}"; do
                line=${line%%$'\t'*}
                [[ $line =~ ^[0-9]+\ blocks\ free(\ \(.*\))?\.$ ]] && continue
                [[ $line =~ ^[0-9]+\ (.*)$ ]] || continue
                name=${BASH_REMATCH[1]}
                [[ $name == "$typed"* ]] && COMPREPLY+=("$image/$name")
                [[ $name == "$typed"* && $name == */ ]] && compopt -o nospace 2>/dev/null
            done
        else
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$word"))
        fi
        ;;
    esac
}
complete -F _textconvert textconvert
