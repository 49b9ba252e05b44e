#!/usr/bin/env bash
# Exit status and the one error line of vornalux-host for usage errors and failing files.
# Usage: cli_errors.sh HOST PROBE_PLUGIN PROBE_WITHOUT_CHUNKS DEMO_MID [VORNALUX_MODULE]
set -u
host=$1 probe=$2 nochunks=$3 demo=$4 ours=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'MThd\0\0\0\6\0\2\0\1\1\340' >"$work/type2.mid"
printf 'not a plug-in' >"$work/text.so"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\10\0\220\74' >"$work/cut.mid"
head -c 3000 "$probe" >"$work/truncated.so"
printf 'MThd' >"$work/huge.mid" && truncate -s 65M "$work/huge.mid"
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
expect 2 '--tail: nan is not a finite number' render "$probe" "$demo" -o "$work/x.wav" --tail nan
expect 2 '--tail: -inf is not a finite number' render "$probe" "$demo" -o "$work/x.wav" --tail -inf
expect 2 '--timeout: NaN is not a finite number' validate "$probe" --timeout NaN
expect 2 'program 9 is out of range: the plug-in has 4 programs' save "$probe" --program 9 -o "$work/p.fxp"
expect 2 'unexpected|extra|--bogus' info "$probe" --bogus
expect 2 'voices' bench "$probe" --voices 0
expect 2 'voices' bench "$probe" --voices 129
expect 2 'block' bench "$probe" --block 0
expect 2 'rate' bench "$probe" --rate 999
expect 2 '--seconds: nan is not a finite number' bench "$probe" --seconds nan
expect 2 '--seconds: inf is not a finite number' bench "$probe" --seconds inf
expect 2 'seconds' bench "$probe" --seconds 0
expect 2 'excludes|Excludes' bench "$probe" --program 1 --preset "$work/p.fxp"
expect 2 'program 4 is out of range: the plug-in has 4 programs' bench "$probe" --program 4
expect 2 'PLUGIN is required' bench
# convert reads Turtle with serd; a build without it says so (convert_cli.sh tests the command).
if ! "$host" --help | grep -q '^  convert '; then
    expect 2 'convert is not in this build: it reads Turtle with serd' convert "$work/a.fxp" "$work/a.ttl"
    count=$((count + 1))
    "$host" --help | grep -q 'convert .*is not in this build' || {
        echo "FAIL: --help does not say that convert is not in this build"
        failures=$((failures + 1))
    }
fi

# Files and plug-ins that fail: 1.
expect 1 'cannot read plug-in /nonexistent/x.so: No such file or directory' info /nonexistent/x.so
expect 1 'is not a loadable module' info "$work/text.so"
expect 1 'truncated.so is not a loadable module: it is truncated or damaged: segment [0-9]+ ends at byte [0-9]+, past the end of the file \(3000 bytes\)$' info "$work/truncated.so"
expect 1 'bad MIDI file /dev/zero: bad header' render "$probe" /dev/zero -o "$work/x.wav"
expect 1 'cannot read MIDI file .*huge.mid: it is larger than 64 MiB, the limit for a MIDI file' render "$probe" "$work/huge.mid" -o "$work/x.wav"
expect 1 'bad patch file /dev/zero: bad magic' info "$probe" --bank /dev/zero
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
expect 1 'cannot read plug-in /nonexistent/x.so' bench /nonexistent/x.so
expect 1 'is not a loadable module' bench "$work/text.so"
expect 1 'truncated.so is not a loadable module' bench "$probe" --against "$work/truncated.so"
expect 1 'cannot read patch file /nonexistent.fxp' bench "$probe" --preset /nonexistent.fxp

# Help on the program and on each subcommand: 0, on standard output.
for sub in "" info render analyze save bench; do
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
expect 0 '' bench "$probe" --preset "$work/p2.fxp" --seconds 0.01 --against "$probe"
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

# A program or bank the plug-in refuses: one line, status 1, and nothing rendered or saved.
# spoil FILE OFFSET: spoils the byte at OFFSET (the chunk's tag, for our plug-in's files).
spoil() { printf 'x' | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# expect_nothing FILE: the failing command before it left no file behind.
expect_nothing() {
    count=$((count + 1))
    if [[ -e $1 ]]; then
        echo "FAIL: $1 was written by a command that failed"
        failures=$((failures + 1))
    fi
}
if [[ -n $ours ]]; then
    "$host" save "$ours" -o "$work/ours.fxp" && cp "$work/ours.fxp" "$work/refused.fxp"
    "$host" save "$ours" --bank -o "$work/ours.fxb" && cp "$work/ours.fxb" "$work/refused.fxb"
    spoil "$work/refused.fxp" 61  # 60 header bytes, then the chunk
    spoil "$work/refused.fxb" 161 # 160 header bytes, then the chunk
    expect 1 'the plug-in refused the program from .*refused.fxp$' render "$ours" "$demo" -o "$work/refused.wav" --preset "$work/refused.fxp"
    expect_nothing "$work/refused.wav"
    expect 1 'the plug-in refused the bank from .*refused.fxb$' render "$ours" "$demo" -o "$work/refused.wav" --bank "$work/refused.fxb"
    expect_nothing "$work/refused.wav"
    expect 1 'the plug-in refused the bank' save "$ours" --load "$work/refused.fxb" -o "$work/refused-saved.fxp"
    expect_nothing "$work/refused-saved.fxp"
    expect 1 'the plug-in refused the program' info "$ours" --preset "$work/refused.fxp"
    expect 1 'the plug-in refused the program from .*refused.fxp$' bench "$ours" --preset "$work/refused.fxp" --seconds 0.01
    expect 0 '' render "$ours" "$demo" -o "$work/ours.wav" --preset "$work/ours.fxp" --tail 0
    expect 0 '' save "$ours" --load "$work/ours.fxb" -o "$work/ours-again.fxb"
fi

echo "$((count - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
