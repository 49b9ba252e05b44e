#!/usr/bin/env python3
"""Writes demo.mid: a short type 1 piece (chords, bass line, melody; about 25 seconds).

Track 0 holds the tempo map (96 BPM, then 120 BPM from bar 5, a slower last bar), tracks 1..3
the chords (long notes), the bass (short notes, running status, note-on velocity 0 as note-off)
and the melody (long and short notes). Run: python3 make_demo.py [OUTPUT]
"""

import struct
import sys

PPQ = 480                     # ticks per quarter note
BAR = 4 * PPQ                 # 4/4 time


def vlq(value):
    """MIDI variable-length number: 7 bits per byte, high bit set on all but the last."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(out))


def track_chunk(events, running_status=False):
    """events: (tick, bytes) pairs. Meta events are bytes starting with 0xFF."""
    data = bytearray()
    last_tick = 0
    last_status = None
    for tick, message in sorted(events, key=lambda e: e[0]):
        data += vlq(tick - last_tick)
        last_tick = tick
        status = message[0]
        if running_status and status < 0xF0 and status == last_status:
            data += message[1:]
        else:
            data += message
        last_status = status if status < 0xF0 else last_status
    data += vlq(0) + bytes([0xFF, 0x2F, 0x00])
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def tempo(tick, bpm):
    micros = round(60_000_000 / bpm)
    return (tick, bytes([0xFF, 0x51, 0x03]) + micros.to_bytes(3, "big"))


def note(events, channel, start, length, pitch, velocity, off_as_zero_on=False):
    events.append((start, bytes([0x90 | channel, pitch, velocity])))
    if off_as_zero_on:
        events.append((start + length, bytes([0x90 | channel, pitch, 0])))
    else:
        events.append((start + length, bytes([0x80 | channel, pitch, 64])))


# Am F C G | Am F C G | Dm E | Am (held); chord tones as MIDI notes (middle C = 60).
CHORDS = [
    [57, 60, 64], [53, 57, 60], [55, 60, 64], [55, 59, 62],
    [57, 60, 64], [53, 57, 60], [55, 60, 64], [55, 59, 62],
    [50, 53, 57], [52, 56, 59], [57, 60, 64],
]
ROOTS = [45, 41, 48, 43, 45, 41, 48, 43, 38, 40, 33]

# Melody per bar: (beat offset in eighths, length in eighths, pitch).
MELODY = [
    [(0, 2, 72), (2, 1, 71), (3, 1, 72), (4, 4, 76)],
    [(0, 3, 77), (3, 1, 76), (4, 2, 74), (6, 2, 72)],
    [(0, 1, 72), (1, 1, 74), (2, 2, 76), (4, 4, 79)],
    [(0, 6, 79), (6, 1, 77), (7, 1, 76)],
    [(0, 2, 76), (2, 2, 72), (4, 1, 69), (5, 1, 71), (6, 2, 72)],
    [(0, 4, 69), (4, 2, 72), (6, 2, 77)],
    [(0, 1, 76), (1, 1, 74), (2, 1, 72), (3, 1, 74), (4, 4, 76)],
    [(0, 2, 74), (2, 2, 71), (4, 4, 67)],
    [(0, 3, 74), (3, 1, 72), (4, 2, 69), (6, 2, 77)],
    [(0, 2, 76), (2, 2, 80), (4, 4, 83)],
    [(0, 8, 81)],
]


def build():
    conductor = [tempo(0, 96), tempo(4 * BAR, 120), tempo(10 * BAR, 80),
                 (0, bytes([0xFF, 0x58, 0x04, 4, 2, 24, 8])),           # time signature 4/4
                 (0, bytes([0xFF, 0x03, 4]) + b"Demo")]                 # track name
    chords, bass, melody = [], [], []
    for bar, (chord, root) in enumerate(zip(CHORDS, ROOTS)):
        start = bar * BAR
        last = bar == len(CHORDS) - 1
        for pitch in chord:
            note(chords, 0, start, 2 * BAR if last else BAR - 20, pitch, 70)
        if last:
            note(bass, 1, start, 2 * BAR, root, 100, off_as_zero_on=True)
        else:
            for eighth in range(8):
                pitch = root + (12 if eighth % 4 == 2 else 0)
                velocity = 96 if eighth % 2 == 0 else 80
                note(bass, 1, start + eighth * PPQ // 2, PPQ // 4, pitch, velocity,
                     off_as_zero_on=True)
        for offset, length, pitch in MELODY[bar]:
            tick = start + offset * PPQ // 2
            note(melody, 2, tick, length * PPQ // 2 - 10, pitch, 90)
    # A controller sweep and a short system-exclusive message, which players skip.
    melody.append((0, bytes([0xB2, 7, 100])))
    melody.append((0, bytes([0xF0, 0x03, 0x7D, 0x01, 0xF7])))

    header = b"MThd" + struct.pack(">IHHH", 6, 1, 4, PPQ)
    return (header + track_chunk(conductor) + track_chunk(chords) +
            track_chunk(bass, running_status=True) + track_chunk(melody))


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else "demo.mid"
    with open(path, "wb") as f:
        f.write(build())
