#!/usr/bin/env bash
# readme_synopsis.sh HOST README: each subcommand that `HOST --help` lists has a synopsis in the
# README, naming the options `HOST SUBCOMMAND --help` lists (by short or long name) and no others.
set -euo pipefail
host=$1 readme=$2
status=0
# (Subcommand lines are indented; a footer after them is not.)
commands=$("$host" --help | awk '/^Subcommands:/ { inside = 1; next } inside && /^  [a-z]/ { print $1 }
                                inside && /^[^ ]/ { inside = 0 }')
[[ -n $commands ]] || { echo "no subcommands in --help" >&2; exit 1; }
for command in $commands; do
    # The synopsis: the README lines from "    vornalux-host COMMAND" up to the next subcommand's
    # line or the end of the indented block.
    synopsis=$(awk -v cmd="$command" '
        /^    vornalux-host / { inside = ($2 == cmd) }
        !/^    / { inside = 0 }
        inside { print }' "$readme")
    if [[ -z $synopsis ]]; then
        echo "$command: no synopsis in the README" >&2
        status=1
        continue
    fi
    written=$(grep -oE '(^|[[ ])--?[a-z][a-z-]*' <<<"$synopsis" | tr -d ' [' | sort -u || true)
    # --help's options, one line each as "SHORT LONG" (SHORT is - when there is none).
    listed=$("$host" "$command" --help | awk '
        /^Options:/ { inside = 1; next }
        /^[^ ]/ { inside = 0 }
        inside && $1 ~ /^-/ {
            split($1, names, ",")
            if (names[2] == "") { names[2] = names[1]; names[1] = "-" }
            if (names[2] != "--help") print names[1], names[2]
        }')
    while read -r short long; do
        [[ -n $long ]] || continue
        if ! grep -qxe "$long" <<<"$written" && ! grep -qxe "$short" <<<"$written"; then
            echo "$command: --help lists $long, the README's synopsis does not" >&2
            status=1
        fi
    done <<<"$listed"
    while read -r option; do
        [[ -n $option ]] || continue
        if ! awk '{print $1; print $2}' <<<"$listed" | grep -qxe "$option"; then
            echo "$command: the README's synopsis names $option, --help does not" >&2
            status=1
        fi
    done <<<"$written"
done
((status == 0)) && echo "the README's synopses match --help"
exit $status
