#!/usr/bin/env bash
# Dense MIDI through our plug-in: 16 chords of all 128 notes, started together and released
# together, so that one host block carries 4096 events, at block 512 (released 5 ticks later) and
# at block 65536 (released a beat later). Every voice must end with its release.
# Usage: dense_render.sh HOST WAV_CHECK VORNALUX_MODULE
set -eu
host=$1 check=$2 plugin=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dense OFF_TICK FILE: the song, 480 ticks a beat at 120 beats a minute.
dense() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
off, path = int(sys.argv[1]), sys.argv[2]
track = b''
for c in range(16):
    for n in range(128):
        track += bytes([0, 0x90, n, 100])
first = True
for c in range(16):
    for n in range(128):
        delta = off if first else 0
        first = False
        track += (bytes([0x80 | (delta >> 7), delta & 0x7F]) if delta > 127 else bytes([delta]))
        track += bytes([0x80, n, 0])
track += b'\x00\xff\x2f\x00'
header = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480)
open(path, 'wb').write(header + b'MTrk' + struct.pack('>I', len(track)) + track)
PY
}

dense 5 "$work/short.mid"
dense 480 "$work/beat.mid"
"$host" render "$plugin" "$work/short.mid" -o "$work/short.wav" --block 512 --tail 4 -q
"$check" "$work/short.wav" --min-peak 0.01 --silent-after 2.5
"$host" render "$plugin" "$work/beat.mid" -o "$work/beat.wav" --block 65536 --tail 4 -q
"$check" "$work/beat.wav" --min-peak 0.01 --silent-after 2.5
