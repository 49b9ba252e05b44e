#!/usr/bin/env bash
# Runs Ardour's VST 2 scanner on a module and checks what it recorded: name, creator, an
# instrument with 0 inputs, 2 outputs, one MIDI input and replacing processing.
# Usage: ardour_scan.sh PLUGIN_SO NAME CREATOR [SCANNER]; exit 77 (skipped) without the scanner.
set -eu
plugin=$1 name=$2 creator=$3
scanner=${4:-/usr/lib/ardour7/ardour-vst-scanner}
if [[ ! -x $scanner ]]; then
    echo "Ardour's scanner is not installed ($scanner): skipped"
    exit 77
fi
[[ -f $plugin ]] || { echo "FAIL: no plug-in at $plugin"; exit 1; }

# A private home folder: the scanner writes its cache under ~/.cache/ardour7/vst/.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CACHE_HOME=$work/.cache
LD_LIBRARY_PATH=$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
    timeout 60 "$scanner" -f "$plugin" >"$work/scan.log" 2>&1 || {
    cat "$work/scan.log"
    echo "FAIL: the scanner failed on $plugin"
    exit 1
}
cache=$(find "$work/.cache/ardour7/vst" -name '*.v2i' -print -quit 2>/dev/null || true)
[[ -n $cache ]] || { cat "$work/scan.log"; echo "FAIL: the scanner wrote no cache file"; exit 1; }
cat "$cache"

info=$(grep -o '<VST2Info [^>]*>' "$cache" | head -n 1)
[[ -n $info ]] || { echo "FAIL: no VST2Info record"; exit 1; }
failures=0
check() { # ATTRIBUTE EXPECTED
    local actual
    actual=$(sed -n "s/.* $1=\"\([^\"]*\)\".*/\1/p" <<<"$info")
    if [[ $actual != "$2" ]]; then
        echo "FAIL: $1 is \"$actual\", expected \"$2\""
        failures=$((failures + 1))
    fi
}
check name "$name"
check creator "$creator"
check category Instrument
check n_inputs 0
check n_outputs 2
check n_midi_inputs 1
check is_instrument 1
check can_process_replace 1
[[ $failures -eq 0 ]] && echo "ok: $name scanned as expected"
[[ $failures -eq 0 ]]
