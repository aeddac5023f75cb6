#!/usr/bin/env bash
# The bash completion of quonda-cli as bash-completion loads it: what a Tab offers after each
# kind of word. completion_test.sh <completion file>
set -euo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
touch list.qndlst notes.txt
mkdir folder

offers() {  # the command line, the word being completed last
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _quonda_cli quonda-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {  # expected offers, then the command line
    local want=$1
    shift
    local got
    got=$(offers "$@")
    if [ "$got" != "$want" ]; then
        echo "after '$*': offered '$got', expected '$want'"
        exit 1
    fi
}

expect "--help --version add down due exclude export finish list restore sync up " quonda-cli ""
expect "exclude export " quonda-cli ex
expect "--done --filter --help " quonda-cli list list.qndlst --
expect "--help --within " quonda-cli due list.qndlst --
expect "folder list.qndlst " quonda-cli due ""
expect "" quonda-cli due --within ""
expect "folder list.qndlst " quonda-cli due --within 2d ""
expect "" quonda-cli due list.qndlst ""
expect "--help --mark --show-time --time " quonda-cli add list.qndlst t --
expect "csv ics json markdown todotxt " quonda-cli export list.qndlst --format ""
expect "folder list.qndlst " quonda-cli finish ""
expect "--ca-file --collection --help --password-file --unlink --url --user " quonda-cli sync list.qndlst --
expect "" quonda-cli sync list.qndlst --url ""
expect "" quonda-cli finish list.qndlst ""
echo "completion offers what each place takes"
