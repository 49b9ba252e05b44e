#!/usr/bin/env bash
# Fails on an #include that points up a layer. The layers, lowest first: platform, wavetable,
# model, audio, gui, plugin; each includes only itself and the ones below it. The clients:
#   host     itself and the plug-in binary interface (platform/vst2) only
#   tools    itself and the layers
#   bench    itself, the host (the module bench loads plug-ins through it) and the layers
#   fuzz     itself, the host and the layers
#   tests    anything
# Includes are resolved as the compiler does: next to the including file first, then from the
# repository root; what is in neither place (system, generated) is not ours to check.
# The build enforces most of this too (a library sees only the folders of what it links);
# this also catches a path written relative to the file ("../gui/...").
set -uo pipefail
cd "$(dirname "$0")/.."

layers=(platform wavetable model audio gui plugin)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }
    done
    echo -1
}

# normalise a/b/../c into a/c
normalise() {
    local part out=()
    local IFS=/
    for part in $1; do
        case $part in
        "" | .) ;;
        ..) ((${#out[@]})) && unset 'out[${#out[@]}-1]' ;;
        *) out+=("$part") ;;
        esac
    done
    echo "${out[*]}"
}

# allowed FROM_PATH TARGET_PATH: whether a file at FROM_PATH may include TARGET_PATH
allowed() {
    local from=${1%%/*} to=${2%%/*}
    local from_rank to_rank
    from_rank=$(rank "$from")
    to_rank=$(rank "$to")
    if ((from_rank >= 0)); then
        ((to_rank >= 0 && to_rank <= from_rank))
        return
    fi
    case $from in
    host) [[ $to == host || $2 == platform/vst2/* ]] ;;
    tools) [[ $to == tools ]] || ((to_rank >= 0)) ;;
    bench | fuzz) [[ $to == "$from" || $to == host ]] || ((to_rank >= 0)) ;;
    *) true ;;
    esac
}

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
failures=0
checked=0
while IFS= read -r line; do
    file=${line%%:*}
    rest=${line#*:}
    number=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ $include_line ]] || continue
    form=${BASH_REMATCH[1]} name=${BASH_REMATCH[2]}
    dir=$(dirname "$file")
    if [[ $form == '"' && -f $dir/$name ]]; then
        target=$(normalise "$dir/$name")
    elif [[ -f $name ]]; then
        target=$(normalise "$name")
    else
        continue
    fi
    checked=$((checked + 1))
    if ! allowed "$file" "$target"; then
        echo "$file:$number: includes $target, which ${file%%/*}/ may not use" >&2
        failures=$((failures + 1))
    fi
done < <(git grep -n -E '^[[:space:]]*#[[:space:]]*include' -- '*.cpp' '*.h' '*.cc' '*.hpp')

echo "check-layers: $checked includes of our own files checked, $failures pointing up a layer"
((failures == 0))
