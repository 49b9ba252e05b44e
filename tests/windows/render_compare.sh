#!/usr/bin/env bash
# render_compare.sh LINUX_HOST LINUX_MODULE WINDOWS_HOST WINDOWS_MODULE COMPARE SONG OUTDIR
# Renders SONG with every program through the Linux module and, under wine, through the Windows
# DLL, and compares the renders sample by sample (COMPARE is windows_render_compare); the banks
# and a program saved by both builds must be the same bytes.
# Environment: PROGRAMS (default 0..31), JOBS (parallel renders, default nproc),
# TOLERANCE (largest difference allowed) and MAX_DIFFERING (samples per render allowed to differ
# at all), both 0 by default: the engine's maths is its own code on every build, so the renders
# are the same bits.
set -euo pipefail
if (($# != 7)); then
    sed -n '2,10p' "$0" >&2
    exit 2
fi
linux_host=$1 linux_module=$2 windows_host=$3 windows_module=$4 compare=$5 song=$6 out=$7
programs=${PROGRAMS:-$(seq 0 31)}
jobs=${JOBS:-$(nproc)}
tolerance=${TOLERANCE:-0}
max_differing=${MAX_DIFFERING:-0}
wine_cmd=${WINE:-wine}
mkdir -p "$out"

# The Windows host under wine, limited to 10 minutes a run. Wine itself rarely fails to start a
# program under load ("ShellExecuteEx failed"); such a failure runs it once more, any other
# failure counts.
windows_run() {
    local log status=0
    log=$(mktemp)
    timeout -k 10 600 "$wine_cmd" "$windows_host" "$@" >"$log" 2>&1 || status=$?
    cat "$log" >&2
    if ((status != 0)) &&
        grep -q -e 'ShellExecuteEx failed' -e 'Application could not be started' "$log"; then
        echo "render_compare: wine did not start '$windows_host $*'; starting it once more" >&2
        status=0
        timeout -k 10 600 "$wine_cmd" "$windows_host" "$@" || status=$?
    fi
    rm -f "$log"
    return "$status"
}

render_one() {
    local p=$1
    "$linux_host" render "$linux_module" "$song" -o "$out/linux-$p.wav" --program "$p" -q
    windows_run render "$windows_module" "$song" -o "$out/windows-$p.wav" --program "$p" -q
}
export -f windows_run render_one
export linux_host linux_module windows_host windows_module song out wine_cmd

# shellcheck disable=SC2086
printf '%s\n' $programs | xargs -P "$jobs" -I{} bash -c 'render_one {}'

status=0
compare=$(realpath "$compare")
for p in $programs; do
    (cd "$out" && "$compare" "linux-$p.wav" "windows-$p.wav" --tolerance "$tolerance" \
        --max-differing "$max_differing") || status=1
done

# The chunks are the model's memory: a 32-bit build must hand out the same bytes.
"$linux_host" save "$linux_module" --bank -o "$out/linux.fxb"
windows_run save "$windows_module" --bank -o "$out/windows.fxb"
"$linux_host" save "$linux_module" --program 7 -o "$out/linux.fxp"
windows_run save "$windows_module" --program 7 -o "$out/windows.fxp"
for kind in fxb fxp; do
    if cmp -s "$out/linux.$kind" "$out/windows.$kind"; then
        echo "saved .$kind: identical ($(stat -c %s "$out/windows.$kind") bytes)"
    else
        echo "saved .$kind: the Linux and Windows files differ" >&2
        status=1
    fi
done
exit $status
