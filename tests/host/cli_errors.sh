#!/usr/bin/env bash
# Exit status and the one error line of vornalux-host for usage errors and failing files.
# Usage: cli_errors.sh HOST PROBE_PLUGIN PROBE_WITHOUT_CHUNKS DEMO_MID
set -u
host=$1 probe=$2 nochunks=$3 demo=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'MThd\0\0\0\6\0\2\0\1\1\340' >"$work/type2.mid"
printf 'not a plug-in' >"$work/text.so"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\10\0\220\74' >"$work/cut.mid"
failures=0 count=0

# expect STATUS PATTERN ARGS...: exit status, and a pattern the single stderr line matches.
expect() {
    local status=$1 pattern=$2
    shift 2
    count=$((count + 1))
    local err actual
    err=$("$host" "$@" 2>&1 >/dev/null)
    actual=$?
    local lines
    lines=$(printf '%s' "$err" | grep -c '')
    if [[ $actual -ne $status ]] || ! grep -Eq -- "$pattern" <<<"$err" ||
        { [[ $status -ne 0 ]] && [[ $lines -ne 1 ]]; }; then
        echo "FAIL: vornalux-host $*"
        echo "  expected status $status and /$pattern/, got status $actual:"
        printf '%s\n' "$err" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

# Usage errors: 2.
expect 2 'A subcommand is required'
expect 2 "unknown subcommand 'frobnicate'" frobnicate
expect 2 'PLUGIN is required' info
expect 2 'output is required' render "$probe" "$demo"
expect 2 'rate' render "$probe" "$demo" -o "$work/x.wav" --rate 10
expect 2 'block' render "$probe" "$demo" -o "$work/x.wav" --block 0
expect 2 'format' render "$probe" "$demo" -o "$work/x.wav" --format mp3
expect 2 'tail' render "$probe" "$demo" -o "$work/x.wav" --tail -1
expect 2 'program 9 is out of range: the plug-in has 4 programs' save "$probe" --program 9 -o "$work/p.fxp"
expect 2 'unexpected|extra|--bogus' info "$probe" --bogus

# Files and plug-ins that fail: 1.
expect 1 'cannot read plug-in /nonexistent/x.so: No such file or directory' info /nonexistent/x.so
expect 1 'is not a loadable module' info "$work/text.so"
expect 1 'cannot read MIDI file /nonexistent.mid: No such file or directory' render "$probe" /nonexistent.mid -o "$work/x.wav"
expect 1 'bad MIDI file .*type2.mid: bad header: type 2 is not supported' render "$probe" "$work/type2.mid" -o "$work/x.wav"
expect 1 'bad MIDI file .*: truncated track 0' render "$probe" "$work/cut.mid" -o "$work/x.wav"
expect 1 '^vornalux-host: error: cannot write /nonexistent/dir/x.wav: folder /nonexistent/dir does not exist$' render "$probe" "$demo" -o /nonexistent/dir/x.wav
expect 1 "cannot write out-$$/x.wav: folder out-$$ does not exist" render "$probe" "$demo" -o "out-$$/x.wav"
expect 1 'cannot write /nonexistent/dir/p.fxp: folder /nonexistent/dir does not exist' save "$probe" -o /nonexistent/dir/p.fxp
expect 1 'bad WAV file .*demo.mid: no RIFF WAVE header' analyze "$demo"
expect 1 'cannot read /nonexistent.wav' analyze /nonexistent.wav
expect 2 'FILE is required' analyze
expect 1 'cannot read patch file /nonexistent.fxb' render "$probe" "$demo" -o "$work/x.wav" --bank /nonexistent.fxb
expect 1 'no effFlagsProgramChunks' save "$nochunks" -o "$work/p.fxp"
expect 1 'bad patch file .*: bad magic' info "$probe" --preset "$demo"

# Help on the program and on each subcommand: 0, on standard output.
for sub in "" info render analyze save; do
    count=$((count + 1))
    if ! "$host" $sub --help | grep -q 'Usage'; then
        echo "FAIL: vornalux-host $sub --help"
        failures=$((failures + 1))
    fi
done

# Success paths with the probe: info, save and load, render.
expect 0 '' save "$probe" --program 2 -o "$work/p2.fxp"
expect 0 '' save "$probe" --bank -o "$work/b.fxb"
expect 0 '' info "$probe" --preset "$work/p2.fxp"
expect 1 'is a program file \(FPCh\), expected a bank file \(FBCh\)' info "$probe" --bank "$work/p2.fxp"
expect 0 '' render "$probe" "$demo" -o "$work/x.wav" --format pcm24 --tail 0
for format in f32 s24 s16 float; do
    expect 0 '' render "$probe" "$demo" -o "$work/$format.wav" --format "$format" --tail 0
done

# Loudness figures of a render and of a file; no progress line when stderr is no terminal.
count=$((count + 1))
rendered=$("$host" render "$probe" "$demo" -o "$work/l.wav" --format s16 --loudness 2>"$work/err")
analyzed=$("$host" analyze "$work/l.wav")
for text in "$rendered" "$analyzed"; do
    for label in 'integrated loudness' 'loudness range' 'true peak' 'left .*DC' 'right .*DC' \
                 'mono sum loss'; do
        if ! grep -Eq "^ *$label" <<<"$text"; then
            echo "FAIL: no '$label' in the loudness figures:"
            printf '%s\n' "$text" | sed 's/^/    /'
            failures=$((failures + 1))
            break 2
        fi
    done
done
if [[ -s $work/err ]]; then
    echo "FAIL: render wrote to a standard error that is no terminal:"
    sed 's/^/    /' "$work/err"
    failures=$((failures + 1))
fi

echo "$((count - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
