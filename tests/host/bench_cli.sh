#!/usr/bin/env bash
# vornalux-host bench on our plug-in: finite, positive figures alone and against itself.
# Usage: bench_cli.sh HOST VORNALUX_MODULE
set -u
host=$1 ours=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# figures OUTPUT: each plug-in's ns per voice-sample and real-time factor, then the ratio, one
# per line (counted from the end of the line: a path may hold spaces).
figures() {
    awk '/ ns per voice-sample, real-time factor / { print $(NF - 6); print $NF }
         /^ratio / { print $NF }' <<<"$1"
}

# check NAME ARGS...: bench runs and prints positive, finite figures for one plug-in, or for two
# and their ratio with --against.
check() {
    local name=$1
    shift
    local out
    if ! out=$("$host" bench "$ours" --seconds 0.1 "$@" 2>"$work/err"); then
        fail "$name: exit status $?: $(cat "$work/err")"
        return
    fi
    printf '%s\n' "$out"
    local expected=2
    [[ " $* " == *" --against "* ]] && expected=5
    local numbers
    numbers=$(figures "$out")
    [[ $(grep -c . <<<"$numbers") -eq $expected ]] || fail "$name: expected $expected figures"
    while read -r x; do
        awk -v x="$x" 'BEGIN { exit !(x ~ /^[0-9]+\.[0-9]+$/ && x + 0 > 0) }' ||
            fail "$name: figure '$x' is not a positive number"
    done <<<"$numbers"
    [[ ! -s $work/err ]] || fail "$name: warnings: $(cat "$work/err")"
}

"$host" save "$ours" --program 5 -o "$work/five.fxp" || fail "save a program"
check default
check small --voices 1 --block 64 --rate 48000
check program --program 12 --voices 32
check preset --preset "$work/five.fxp"
check against --against "$ours"
check against_program --program 20 --voices 8 --against "$ours"

echo "$failures failed"
[[ $failures -eq 0 ]]
