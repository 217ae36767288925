#!/usr/bin/env python3
"""Writes the game's generated sound clips as 16-bit mono WAV files.

    tools/make_sounds.py [--out assets/audio]

Each clip is synthesised from a fixed seed, so running the tool again writes
the same bytes. The output is committed; run the tool after changing a recipe.
"""

import argparse
import math
import os
import random
import struct
import wave

RATE = 22050


def envelope(t, attack, length):
    """Rises linearly over `attack` seconds, then falls to 0 at `length` as a cosine."""
    if t < attack:
        return t / attack
    rest = (t - attack) / max(length - attack, 1e-9)
    return 0.5 * (1 + math.cos(math.pi * min(rest, 1.0)))


def whoosh(rng):
    """A knife cutting the air: noise through a low-pass whose cut-off sweeps up and back."""
    length = 0.35
    out = []
    low = 0.0
    lower = 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        sweep = math.sin(math.pi * t / length)
        cutoff = 300 + 2700 * sweep
        a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
        low += a * (rng.uniform(-1, 1) - low)
        lower += a * (low - lower)
        out.append(1.6 * lower * envelope(t, 0.12, length))
    return out


def thud(rng):
    """A blow on a body: a falling low sine with a short burst of dull noise."""
    length = 0.25
    out = []
    phase = 0.0
    noise = 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        freq = 45 + 55 * math.exp(-t / 0.05)
        phase += 2 * math.pi * freq / RATE
        noise += 0.08 * (rng.uniform(-1, 1) - noise)
        body = math.sin(phase) * math.exp(-t / 0.07)
        hit = noise * 3.0 * math.exp(-t / 0.015)
        out.append(0.9 * body + 0.5 * hit)
    return out


def click(_rng):
    """A user-interface tick: a short, quickly damped 2 kHz tone."""
    length = 0.04
    return [0.7 * math.sin(2 * math.pi * 2000 * i / RATE) * math.exp(-(i / RATE) / 0.006)
            for i in range(int(RATE * length))]


def coin(_rng):
    """A pick-up: two bright notes, B5 then E6, each a few odd harmonics that decay."""
    length = 0.4
    out = []
    for i in range(int(RATE * length)):
        t = i / RATE
        if t < 0.07:
            freq, start = 987.77, 0.0
        else:
            freq, start = 1318.51, 0.07
        local = t - start
        tone = sum(math.sin(2 * math.pi * freq * k * t) / k for k in (1, 3, 5))
        out.append(0.35 * tone * math.exp(-local / 0.12) * min(local / 0.003, 1.0))
    return out


RECIPES = {
    "whoosh": (whoosh, 11),
    "thud": (thud, 23),
    "click": (click, 0),
    "coin": (coin, 0),
}


def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.95 / peak)
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--out", default=os.path.join(root, "assets", "audio"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, (recipe, seed) in RECIPES.items():
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, recipe(random.Random(seed)))
        print(f"{path}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
