#!/usr/bin/env bash
# Ardour's headless Lua session with the dummy backend: a MIDI track with Vornalux (LV2) as its
# instrument, a factory preset, a moved parameter and a note generator before it; the export must
# be audible, and after saving and loading the session the parameter and the sound come back.
# With vornalux-host (built with convert), the session's saved state also becomes a VST 2
# program file that holds the moved parameter.
# Usage: ardour_session.sh LV2_DIR [HOST]; exit 77 (skipped) without ardour7-lua or python3.
set -euo pipefail
lv2dir=$(cd "$1" && pwd)
host=${2:-}
for tool in ardour7-lua python3; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config LV2_PATH=$lv2dir:/usr/lib/lv2
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$work/out"

# A chord of four notes every half second while the transport rolls.
cat >"$XDG_CONFIG_HOME/ardour7/scripts/vornalux_test_notes.lua" <<'LUA'
ardour { ["type"] = "dsp", name = "Vornalux Test Notes", category = "Utility", license = "MIT",
         author = "Vornalux tests", description = [[A chord every half second.]] }
function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end
local notes = { 48, 55, 60, 64 }
function dsp_run (_, _, n_samples)
    if not Session:transport_rolling () then return end
    local period = math.floor (Session:nominal_sample_rate () / 2)
    local start = Session:transport_sample ()
    local cnt = 1
    for s = 1, n_samples do
        local phase = (start + s - 1) % period
        if phase == 0 or phase == period // 2 then
            for _, n in ipairs (notes) do
                midiout[cnt] = { time = s, data = { phase == 0 and 0x90 or 0x80, n, 100 } }
                cnt = cnt + 1
            end
        end
    end
end
LUA

wav_preset=75969a1c-3133-4694-864b-a1fa50e43348  # "WAV @ session-rate"
cat >"$work/create.lua" <<LUA
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session ("$work/session", "session", 48000), "no session")
local info = ARDOUR.LuaAPI.new_plugin_info ("urn:quendrel:vornalux", ARDOUR.PluginType.LV2)
assert (not info:isnil (), "Ardour does not find Vornalux")
local track = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
    ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, info, nil, nil, 1, "Vornalux",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
local instrument = track:the_instrument ()
local plugin = instrument:to_insert ():plugin (0)
print ("instrument:", plugin:name ())
local preset = plugin:preset_by_label ("Warm Saw Bass")
assert (preset, "no factory preset Warm Saw Bass")
assert (plugin:load_preset (preset), "the preset does not load")
-- The preset's port values reach the plug-in in the next cycles, before the moved parameter.
ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
assert (ARDOUR.LuaAPI.set_processor_param (instrument, 28, 0.3), "parameter 28 not set")
ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
local notes = ARDOUR.LuaAPI.new_luaproc (Session, "Vornalux Test Notes")
assert (not notes:isnil (), "no note generator")
track:add_processor_by_index (notes, 0, nil, true)
local export = Session:simple_export ()
export:set_name ("first")
export:set_folder ("$work/out")
export:set_range (0, 96000)
assert (export:set_preset ("$wav_preset") and export:run_export (), "export failed")
Session:save_state ("", false, false, false, false, false)
close_session ()
LUA

cat >"$work/reload.lua" <<LUA
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (load_session ("$work/session", "session"), "the session does not load")
local found = false
for route in Session:get_routes ():iter () do
    local instrument = route:the_instrument ()
    if not instrument:isnil () then
        local value = ARDOUR.LuaAPI.get_processor_param (instrument, 28, true)
        print ("reloaded", instrument:to_insert ():plugin (0):name (), "parameter 28:", value)
        assert (math.abs (value - 0.3) < 1e-6, "parameter 28 not restored")
        found = true
    end
end
assert (found, "no instrument after loading")
local export = Session:simple_export ()
export:set_name ("second")
export:set_folder ("$work/out")
export:set_range (0, 96000)
assert (export:set_preset ("$wav_preset") and export:run_export (), "export failed")
close_session ()
LUA

# Ardour 7's headless session aborts now and then on its own (heap faults in its export graph
# and session teardown, a port registered twice at start-up), with its own Reasonable Synth as
# much as with ours: a phase killed by a signal runs again, up to five times. A Lua error or a
# failed check fails at once.
run_phase() {
    local phase=$1 attempt status
    for attempt in 1 2 3 4 5; do
        [ "$phase" = create ] && rm -rf "$work/session" "$work/out"/*
        status=0
        timeout 180 ardour7-lua "$work/$phase.lua" >"$work/$phase.log" 2>&1 || status=$?
        if [ "$status" -le 128 ] || [ "$status" -ge 160 ]; then return "$status"; fi
        echo "the $phase session ended on signal $((status - 128)) (attempt $attempt):"
        grep -v "^\[ERROR\]: Ignored format" "$work/$phase.log" | tail -n 4
    done
    return "$status"
}

for phase in create reload; do
    run_phase "$phase" || {
        cat "$work/$phase.log"; echo "FAIL: the $phase session failed"; exit 1; }
    grep -E "^(instrument|reloaded)" "$work/$phase.log" || true
    if grep -q "^Error" "$work/$phase.log"; then cat "$work/$phase.log"; echo "FAIL: $phase"; exit 1; fi
done
grep -q "urn:quendrel:vornalux#program" -r "$work/session/plugins" || {
    echo "FAIL: the session holds no Vornalux state"; exit 1; }

# The program moves from the session to a VST 2 host: the state Ardour saved becomes a program
# file whose chunk holds the parameter set in Ardour (its float at 28 bytes of tag and name, then
# 4 bytes a parameter, after the file's 60 header bytes).
if [[ -n $host ]] && "$host" convert --help >/dev/null 2>&1; then
    state=$(find "$work/session/plugins" -name state.ttl | sort -V | tail -n 1)
    "$host" convert "$state" "$work/moved.fxp" || { echo "FAIL: convert of $state"; exit 1; }
    python3 - "$work/moved.fxp" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[60:64] == b"b300" and len(data) == 60 + 5164, "not a Vornalux program file"
value = struct.unpack_from("<f", data, 60 + 28 + 4 * 28)[0]
print(f"the session's program as a .fxp: parameter 28 is {value}")
assert abs(value - 0.3) < 1e-6, "parameter 28 did not move with the program"
PY
fi

python3 - "$work/out/first.wav" "$work/out/second.wav" <<'PY'
import array, math, sys, wave
def rms(path):
    with wave.open(path) as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2, path
        a = array.array("h")
        a.frombytes(w.readframes(w.getnframes()))
    peak = max(abs(v) for v in a)
    return peak, math.sqrt(sum(v * v for v in a) / len(a))
(p1, r1), (p2, r2) = rms(sys.argv[1]), rms(sys.argv[2])
print(f"first: peak {p1} rms {r1:.1f}; after reload: peak {p2} rms {r2:.1f}")
assert p1 > 3000 and p2 > 3000, "not audible"
assert abs(r1 - r2) < 0.1 * r1, "the reloaded session sounds different"
PY
echo "ok: Ardour renders Vornalux (LV2) and restores it with the session"
