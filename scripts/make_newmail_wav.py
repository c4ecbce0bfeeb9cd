#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes src/res/sounds/newmail.wav: a short two-note chime, 8-bit mono PCM.

Run from the repository root: scripts/make_newmail_wav.py [output path]
"""
import math
import sys
import wave

RATE = 11025
NOTES = [(1318.5, 0.0), (1046.5, 0.16)]  # E6 then C6, the second starting 160 ms in
LENGTH = 0.7  # seconds
DECAY = 6.0  # per second


def sample(t):
    value = 0.0
    for frequency, start in NOTES:
        if t >= start:
            local = t - start
            envelope = math.exp(-DECAY * local) * min(1.0, local / 0.005)
            # A little of the octave above gives the bell its colour.
            value += envelope * (math.sin(2 * math.pi * frequency * local)
                                 + 0.3 * math.sin(4 * math.pi * frequency * local))
    return value * 0.35


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "src/res/sounds/newmail.wav"
    frames = bytearray()
    for i in range(int(RATE * LENGTH)):
        level = int(round(128 + 127 * max(-1.0, min(1.0, sample(i / RATE)))))
        frames.append(max(0, min(255, level)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
