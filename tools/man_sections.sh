#!/usr/bin/env bash
# Writes the sections that help2man includes in the man page: one for each
# command, with its options as its help lists them, commands of commands
# (picture add, comment remove ...) included, then the examples.
# Usage: man_sections.sh KESTREL EXAMPLES OUTPUT
set -euo pipefail
tool=$1
examples=$2
output=$3

commands_of() {
    "$tool" help "$@" | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }'
}

# The help text as roff that keeps its lines: backslashes escaped, hyphens
# as roff's \-, no line that starts with a dot or a quote taken for a
# request.
section() {
    local title
    title=$(tr '[:lower:]' '[:upper:]' <<<"kestrel $*")
    printf '[%s]\n.nf\n' "$title"
    "$tool" help "$@" | sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
    printf '.fi\n\n'
}

walk() {
    local command
    for command in $(commands_of "$@"); do
        [[ $command == help ]] && continue
        section "$@" "$command"
        walk "$@" "$command"
    done
}

{
    walk
    cat "$examples"
} >"$output"
