#!/bin/sh
# Every include of the program points down: a file of a folder in src/ (or of resources/)
# includes headers of its own folder and of the folders its row below allows, and nothing else
# of the program. A folder without a row fails too, so a new folder has to take its place.
# Prints each offending line. Evidence by hand: grep -rn '#include' src/ resources/
root="${1:?usage: layering_test.sh PROJECT_SOURCE_DIR}"

# folder: the folders its files may include, its own included. The headers of resources/ are
# included by their bare names ("resource.h", "programtext.h", ...).
table='
framework: framework
resources: framework resources
store:     framework store
tasks:     framework resources store tasks
desktop:   framework resources desktop
sync:      framework store sync
remind:    framework resources store tasks remind
dialogs:   framework resources store tasks sync remind dialogs
board:     framework resources store tasks dialogs board
app:       framework resources store tasks desktop sync remind dialogs board app
cli:       framework resources store tasks sync cli
'

resource_headers=$(cd "$root/resources" && ls *.h)

status=0
for dir in "$root"/src/*/ "$root"/resources/; do
    folder=$(basename "$dir")
    allowed=$(printf '%s\n' "$table" | sed -n "s/^$folder:[[:space:]]*//p")
    if [ -z "$allowed" ]; then
        echo "src/$folder has no row in the layering table" >&2
        status=1
        continue
    fi
    # file:line:included-name for every quoted include of the folder.
    grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" |
        sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1 \2/' > "${TMPDIR:-/tmp}/layering.$$"
    while read -r where name; do
        name=$(printf '%s' "$name" | sed -E 's#^(\./|\.\./)*##')
        case "$name" in
        */*) target=${name%%/*} ;;
        *)
            target=
            for header in $resource_headers; do
                [ "$name" = "$header" ] && target=resources
            done
            # A bare name of the folder's own files (a file beside the includer) stays inside.
            [ -z "$target" ] && [ -f "$(dirname "$where")/$name" ] && target=$folder
            ;;
        esac
        ok=
        for folder_allowed in $allowed; do
            [ "$target" = "$folder_allowed" ] && ok=1
        done
        if [ -z "$ok" ]; then
            echo "$where: $folder includes \"$name\" (${target:-unknown}); allowed: $allowed"
            status=1
        fi
    done < "${TMPDIR:-/tmp}/layering.$$"
    rm -f "${TMPDIR:-/tmp}/layering.$$"
done
[ "$status" -eq 0 ] || echo "an include points up or sideways: see the table in $0" >&2
exit "$status"
