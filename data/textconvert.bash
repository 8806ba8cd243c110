# Bash completion for textconvert: its options and their values, file names, and the files
# inside a disk image, tape or Lynx archive once a word names one and a slash (games.d64/<Tab>).
_textconvert() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program
    program=$(command -v -- "${COMP_WORDS[0]}" 2>/dev/null) || program=textconvert
    COMPREPLY=()
    case $prev in
    --eol) COMPREPLY=($(compgen -W 'cr lf crlf' -- "$cur")) ;;
    --set) COMPREPLY=($(compgen -W 'auto upper lower' -- "$cur")) ;;
    --basic) COMPREPLY=($(compgen -W '2 4' -- "$cur")) ;;
    --background | --border)
        COMPREPLY=($(compgen -W 'black white red cyan purple green blue yellow orange brown
            light-red dark-grey grey light-green light-blue light-grey' -- "$cur")) ;;
    --at | --load-address) ;;
    -d)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur")) ;;
    *)
        if [[ $cur == -* ]]; then
            # The options as --help names them, so the list never falls behind the program.
            COMPREPLY=($(compgen -W "$("$program" --help 2>/dev/null |
                sed -n '/^Options:/,/^Arguments:/p' | sed -nE 's/^  (-[^ ,]+(, -[^ ]+)?).*/\1/p' |
                grep -oE -- '--?[a-z][a-z0-9-]*') --" -- "$cur"))
        elif [[ $cur == */* && -f ${cur%/*} ]]; then
            # The names the image lists, compared as text: a name is never expanded by the shell.
            local image=${cur%/*} typed=${cur##*/} line name lines
            compopt -o filenames 2>/dev/null
            mapfile -t lines < <("$program" --list "$image" 2>/dev/null)
            # Each line but the last, the free blocks, is a file: its blocks, a blank, its name.
            for line in "${lines[@]:0:${#lines[@]}-1}"; do
                [[ $line =~ ^[0-9]+\ (.*)$ ]] || continue
                name=${BASH_REMATCH[1]}
                [[ $name == "$typed"* ]] && COMPREPLY+=("$image/$name")
            done
        else
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
        fi
        ;;
    esac
}
complete -F _textconvert textconvert
