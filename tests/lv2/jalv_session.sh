#!/usr/bin/env bash
# jalv on a JACK server of its own with the dummy driver: it loads the plug-in, lists the
# factory presets, loads one (the controls follow it) and logs no error.
# Usage: jalv_session.sh LV2_DIR; exit 77 (skipped) without jalv or jackd.
set -euo pipefail
lv2dir=$(cd "$1" && pwd)
for tool in jalv jackd; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
server=vornalux-test-$$
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
export LV2_PATH=$lv2dir:/usr/lib/lv2 HOME=$work
jackd -n "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack=$!
trap 'kill $jack 2>/dev/null; wait $jack 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
kill -0 $jack 2>/dev/null || { cat "$work/jackd.log"; echo "SKIP: no JACK server here"; exit 77; }

preset=urn:quendrel:vornalux:preset:00-warm-saw-bass
{ printf 'presets\npreset %s\ncontrols\n' "$preset"; sleep 2; } |
    timeout 20 jalv -n vornalux urn:quendrel:vornalux >"$work/jalv.log" 2>&1 || true
fail() { cat "$work/jalv.log"; echo "FAIL: $1"; exit 1; }
grep -q "^Plugin: *urn:quendrel:vornalux" "$work/jalv.log" || fail "jalv did not load the plug-in"
grep -q "$preset (Warm Saw Bass)" "$work/jalv.log" || fail "no factory preset listed"
[[ $(grep -cE "^(> )?urn:quendrel:vornalux:preset:[^ ]+ \\(" "$work/jalv.log") -eq 32 ]] || fail "not 32 presets"
grep -q "osc1_type = 0.653846" "$work/jalv.log" || fail "the preset's values did not arrive"
if grep -qi "error" "$work/jalv.log"; then fail "an error was logged"; fi
echo "ok: jalv runs the plug-in and loads its presets"
