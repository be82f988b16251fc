#!/usr/bin/env python3
"""Synthesises the demo story's music loops, interlude and sound effects as 16-bit mono WAV files
into a resource root. Seeded noise and simple oscillators, standard library only."""

import argparse
import math
import os
import random
import struct
import wave

RATE = 22050


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 * 32767 / peak
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s * scale)) for s in samples))


def envelope(i, n, attack=0.01, release=0.2):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (n - i) / (release * RATE)) if release > 0 else 1.0
    return a * r


def note(freq, seconds, shape="sine", volume=1.0):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        phase = 2 * math.pi * freq * i / RATE
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
        elif shape == "saw":
            v = 2 * ((freq * i / RATE) % 1.0) - 1
        else:
            v = math.sin(phase)
        out.append(v * volume * envelope(i, n, 0.01, min(0.3, seconds / 2)))
    return out


def mix(base, extra, at=0):
    for i, v in enumerate(extra):
        if at + i < len(base):
            base[at + i] += v
    return base


def noise(seconds, rng, lowpass=0.5):
    out, last = [], 0.0
    for _ in range(int(seconds * RATE)):
        last = last + lowpass * (rng.uniform(-1, 1) - last)
        out.append(last)
    return out


def loop(chords, beat, seconds, rng, pad_shape="sine", rain=0.0, drums=False):
    total = [0.0] * int(seconds * RATE)
    step = int(beat * RATE)
    for k, i in enumerate(range(0, len(total), step * 4)):
        for freq in chords[k % len(chords)]:
            mix(total, note(freq, beat * 4, pad_shape, 0.25), i)
    if drums:
        for i in range(0, len(total), step):
            mix(total, [v * math.exp(-j / 600) for j, v in enumerate(noise(0.12, rng, 0.9))], i)
            mix(total, note(55, 0.15, "sine", 0.8), i)
    if rain:
        mix(total, [v * rain for v in noise(seconds, rng, 0.3)])
    # Fade the seam so the loop repeats without a click.
    fade = int(0.02 * RATE)
    for j in range(fade):
        total[j] *= j / fade
        total[-1 - j] *= j / fade
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="resource root")
    args = parser.parse_args()
    rng = random.Random(3)
    music = os.path.join(args.out, "Musics")
    sounds = os.path.join(args.out, "Sounds")

    am, f, c, g = (220.0, 261.6, 329.6), (174.6, 220.0, 261.6), (261.6, 329.6, 392.0), (196.0, 246.9, 293.7)
    write(os.path.join(music, "rain_loop.wav"), loop([am, f, c, g], 0.6, 9.6, rng, "sine", rain=0.5))
    write(os.path.join(music, "chase_loop.wav"), loop([am, g, f, g], 0.3, 4.8, rng, "saw", drums=True))
    write(os.path.join(music, "dawn_loop.wav"), loop([c, g, am, f], 0.75, 12.0, rng, "sine"))
    sting = [0.0] * int(2.5 * RATE)
    for k, freq in enumerate((440.0, 415.3, 392.0, 311.1)):
        mix(sting, note(freq, 1.2, "square", 0.3), int(k * 0.3 * RATE))
    write(os.path.join(music, "sting.wav"), sting)

    thunder = [v * math.exp(-i / (0.9 * RATE)) for i, v in enumerate(noise(2.5, rng, 0.05))]
    write(os.path.join(sounds, "thunder.wav"), thunder)
    buzz = []
    for k in range(3):
        buzz += [v * (1 if (i // 40) % 2 else 0.3) for i, v in enumerate(note(180, 0.25, "square"))] + [0.0] * int(0.1 * RATE)
    write(os.path.join(sounds, "phone_buzz.wav"), buzz)
    siren = [math.sin(2 * math.pi * (700 + 250 * math.sin(2 * math.pi * 0.8 * i / RATE)) * i / RATE) * envelope(i, 3 * RATE, 0.3, 0.5)
             for i in range(3 * RATE)]
    write(os.path.join(sounds, "siren.wav"), siren)
    creak = [math.sin(2 * math.pi * (120 + 60 * math.sin(i / 900)) * i / RATE) * envelope(i, RATE, 0.05, 0.3) for i in range(RATE)]
    write(os.path.join(sounds, "door_creak.wav"), creak)
    steps = [0.0] * int(2.0 * RATE)
    for k in range(6):
        mix(steps, [v * math.exp(-i / 500) for i, v in enumerate(noise(0.1, rng, 0.6))], int(k * 0.33 * RATE))
    write(os.path.join(sounds, "footsteps.wav"), steps)
    shot = [v * math.exp(-i / 1800) for i, v in enumerate(noise(0.8, rng, 0.95))]
    write(os.path.join(sounds, "gunshot.wav"), shot)
    gulls = [0.0] * int(2.0 * RATE)
    for k in range(3):
        call = [math.sin(2 * math.pi * (1400 - 600 * i / (0.4 * RATE)) * i / RATE) * envelope(i, int(0.4 * RATE), 0.02, 0.1)
                for i in range(int(0.4 * RATE))]
        mix(gulls, call, int((0.2 + k * 0.55) * RATE))
    write(os.path.join(sounds, "gulls.wav"), gulls)
    write(os.path.join(sounds, "radio_static.wav"), [v * envelope(i, int(1.2 * RATE)) for i, v in enumerate(noise(1.2, rng, 0.98))])
    door = [v * math.exp(-i / 1200) for i, v in enumerate(noise(0.5, rng, 0.2))]
    write(os.path.join(sounds, "car_door.wav"), mix(door, note(90, 0.3, "sine", 0.7)))
    cuffs = [0.0] * int(0.8 * RATE)
    for at in (0.0, 0.25):
        mix(cuffs, [math.sin(2 * math.pi * 2400 * i / RATE) * math.exp(-i / 900) for i in range(int(0.3 * RATE))], int(at * RATE))
    write(os.path.join(sounds, "handcuffs.wav"), cuffs)
    engine = [math.sin(2 * math.pi * (60 + 40 * i / (2.5 * RATE)) * i / RATE) * (1 - i / (2.5 * RATE)) for i in range(int(2.5 * RATE))]
    write(os.path.join(sounds, "car_leaves.wav"), engine)
    write(os.path.join(sounds, "ui_send.wav"), note(880, 0.12, "sine"))
    write(os.path.join(sounds, "ui_receive.wav"), mix(note(660, 0.18, "sine"), note(990, 0.12, "sine"), int(0.06 * RATE)))


if __name__ == "__main__":
    main()
