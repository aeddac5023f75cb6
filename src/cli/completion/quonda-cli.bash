# bash completion for quonda-cli: sub-commands, their options, export formats, and list files.
_quonda_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="list due add finish restore exclude up down export sync"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $prev in
        --format)
            COMPREPLY=($(compgen -W "csv json markdown ics todotxt" -- "$cur"))
            return ;;
        --output|--password-file|--ca-file)
            _filedir
            return ;;
        --time|--filter|--url|--user|--collection|--within)
            return ;;
    esac

    if [[ $cur == --* ]]; then
        local options="--help"
        case $command in
            list) options+=" --done --filter" ;;
            due) options+=" --within" ;;
            add) options+=" --time --show-time --mark" ;;
            export) options+=" --format --output" ;;
            sync) options+=" --url --user --collection --password-file --ca-file --unlink" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # The first value after the sub-command is the list file.
    local i values=0
    for ((i = 2; i < cword; i++)); do
        case ${words[i]} in
            --format|--output|--time|--filter|--url|--user|--collection|--password-file|--ca-file|--within) ((i++)) ;;
            --*) ;;
            *) ((values++)) ;;
        esac
    done
    if [[ $values -eq 0 ]]; then
        _filedir qndlst
    fi
}
complete -F _quonda_cli quonda-cli
