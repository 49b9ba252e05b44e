#!/usr/bin/env bash
# vornalux-host against amsynth, one case per call; exit 77 (skipped) when amsynth is missing.
# Usage: amsynth_cli.sh CASE HOST WAV_CHECK AMSYNTH_SO DEMO_MID
set -eu
case=$1 host=$2 wavcheck=$3 amsynth=$4 demo=$5
if [[ ! -f $amsynth ]]; then
    echo "amsynth is not installed ($amsynth): skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# amsynth keeps its own files under the home folder; give it a private, empty one (it then
# plays its factory presets and says it cannot create its folder).
export HOME=$work/home
mkdir -p "$HOME"

fail() {
    echo "FAIL: $*"
    exit 1
}

case $case in
info)
    "$host" info "$amsynth" >"$work/info.txt"
    grep -q '^Effect name *"amsynth"' "$work/info.txt" || fail "effect name"
    grep -q "^Unique ID *'amsy'" "$work/info.txt" || fail "unique ID"
    grep -Eq '^Flags .*IsSynth' "$work/info.txt" || fail "flags"
    grep -Eq '^  0 +amp_attack ' "$work/info.txt" || fail "parameter table"
    grep -Eq '^  40 +portamento_mode ' "$work/info.txt" || fail "last parameter"
    ;;
info_json)
    "$host" info "$amsynth" --json >"$work/info.json"
    python3 - "$work/info.json" <<'PY'
import json, sys
info = json.load(open(sys.argv[1]))
assert info["effectName"] == "amsynth", info["effectName"]
assert info["uniqueIdText"] == "amsy"
assert info["numInputs"] == 0 and info["numOutputs"] == 2
assert "IsSynth" in info["flagNames"] and "ProgramChunks" in info["flagNames"]
assert info["canDo"]["receiveVstMidiEvent"] == 1
names = [p["name"] for p in info["parameters"]]
assert len(names) == 41 and names[0] == "amp_attack", names[:3]
assert info["numParams"] == 41 and len(info["programs"]) == info["numPrograms"]
assert info["programs"][0] != ""
PY
    ;;
render)
    "$host" render "$amsynth" "$demo" -o "$work/demo.wav" --stats >"$work/stats.txt"
    cat "$work/stats.txt"
    "$wavcheck" "$work/demo.wav" --channels 2 --rate 44100 --min-seconds 20 --min-peak 0.05
    ;;
render_pcm24)
    "$host" render "$amsynth" "$demo" -o "$work/demo.wav" --rate 48000 --block 64 --program 3 \
        --tail 1 --format pcm24
    "$wavcheck" "$work/demo.wav" --channels 2 --rate 48000 --min-seconds 20 --min-peak 0.05
    ;;
bank_roundtrip)
    # A bank saved after choosing program 5 loads into a fresh instance and saves identically;
    # it differs from the default bank, so the load is what made them equal.
    "$host" save "$amsynth" --bank --program 5 -o "$work/five.fxb"
    "$host" save "$amsynth" --bank --load "$work/five.fxb" -o "$work/again.fxb"
    "$host" save "$amsynth" --bank -o "$work/default.fxb"
    cmp "$work/five.fxb" "$work/again.fxb" || fail "bank did not survive the round trip"
    ! cmp -s "$work/five.fxb" "$work/default.fxb" || fail "program 5 saved the default bank"
    # Rendering with the loaded bank sounds like rendering program 5 (amsynth stores parameter
    # values as decimal text, so they come back within rounding).
    "$host" render "$amsynth" "$demo" -o "$work/bank.wav" --bank "$work/five.fxb" --tail 0.5
    "$host" render "$amsynth" "$demo" -o "$work/prog.wav" --program 5 --tail 0.5
    "$host" render "$amsynth" "$demo" -o "$work/default.wav" --tail 0.5
    "$wavcheck" "$work/bank.wav" --min-peak 0.05 --same-as "$work/prog.wav" --tolerance 1e-3
    ! "$wavcheck" "$work/bank.wav" --same-as "$work/default.wav" --tolerance 1e-3 ||
        fail "bank had no effect"
    ;;
program_roundtrip)
    "$host" save "$amsynth" --program 7 -o "$work/seven.fxp"
    "$host" save "$amsynth" --load "$work/seven.fxp" -o "$work/again.fxp"
    # The chunk (from byte 56: size and data) is the same; the name field comes from the plug-in.
    cmp <(tail -c +57 "$work/seven.fxp") <(tail -c +57 "$work/again.fxp") || fail "program chunk"
    "$host" render "$amsynth" "$demo" -o "$work/preset.wav" --preset "$work/seven.fxp" --tail 0.5
    "$host" render "$amsynth" "$demo" -o "$work/prog.wav" --program 7 --tail 0.5
    "$wavcheck" "$work/preset.wav" --min-peak 0.05 --same-as "$work/prog.wav" --tolerance 1e-3
    "$host" render "$amsynth" "$demo" -o "$work/default.wav" --tail 0.5
    ! "$wavcheck" "$work/preset.wav" --same-as "$work/default.wav" --tolerance 1e-3 ||
        fail "preset had no effect"
    ;;
bench)
    # Its figures are those of another maker's voices: a line for amsynth, finite and positive.
    "$host" bench "$amsynth" --seconds 0.2 --voices 4 >"$work/bench.txt"
    cat "$work/bench.txt"
    grep -Eq ': [0-9]+\.[0-9]+ ns per voice-sample, real-time factor [0-9]+\.[0-9]+$' \
        "$work/bench.txt" || fail "bench figures"
    ;;
*)
    fail "unknown case $case"
    ;;
esac
echo "ok: $case"
