#!/usr/bin/env python3
"""Writes the start menu's and the HUD's icons (league badges, gem, key,
pause) next to this file, drawing with the shapes and the PNG writer of
../sprites/generate.py. Run it again after changing a shape; the PNGs are
committed. Standard library only."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sprites"))
import generate as shapes  # noqa: E402

shapes.HERE = os.path.dirname(os.path.abspath(__file__))
CLEAR = shapes.CLEAR

# One badge colour per league picture: body, rim.
LEAGUES = [
    ((0.80, 0.50, 0.25), (0.55, 0.30, 0.12)),  # bronze
    ((0.80, 0.84, 0.90), (0.52, 0.56, 0.64)),  # silver
    ((1.00, 0.80, 0.20), (0.80, 0.52, 0.05)),  # gold
    ((0.25, 0.85, 0.55), (0.08, 0.55, 0.32)),  # emerald
    ((0.95, 0.30, 0.40), (0.65, 0.10, 0.20)),  # ruby
    ((0.65, 0.45, 1.00), (0.40, 0.22, 0.75)),  # amethyst
]


def inside_shield(x, y, w, h):
    """A shield: straight top with round corners, sides curving to a point at the bottom."""
    u = (x - w / 2) / (w / 2)  # -1..1
    v = y / h                  # 0 top .. 1 bottom
    if v < 0.04 or v > 0.98:
        return False
    if v < 0.55:
        return abs(u) <= 0.92
    t = (v - 0.55) / 0.43      # 0..1 down the lower part
    return abs(u) <= 0.92 * math.sqrt(max(0.0, 1 - t * t))


def inside_star(x, y, cx, cy, r):
    a = math.atan2(y - cy, x - cx) + math.pi / 2
    d = math.hypot(x - cx, y - cy)
    k = (a % (2 * math.pi / 5)) / (2 * math.pi / 5)
    edge = r * (0.45 + 0.55 * abs(1 - 2 * k))
    return d <= edge


def badge(size, body, rim):
    def f(x, y):
        if not inside_shield(x, y, size, size):
            return CLEAR
        inner = inside_shield(size / 2 + (x - size / 2) * 1.16, size * 0.06 + (y - size * 0.07) * 1.14, size, size)
        if inside_star(x, y, size / 2, size * 0.44, size * 0.22):
            return (1.0, 1.0, 1.0, 1.0)
        return (body if inner else rim) + (1.0,)
    return f


def gem(size):
    c = size / 2
    def f(x, y):
        u, v = abs(x - c) / c, (y - size * 0.18) / (size * 0.72)
        if v < 0 or v > 1:
            return CLEAR
        half = 0.45 + 0.5 * (v / 0.3) if v < 0.3 else 0.95 * (1 - (v - 0.3) / 0.7)
        if u > half:
            return CLEAR
        light = v < 0.3 and x < c
        return ((0.75, 0.95, 1.0) if light else (0.35, 0.85, 1.0)) + (1.0,)
    return f


def key(size):
    def f(x, y):
        s = float(size)
        bow = math.hypot(x - s * 0.28, y - s * 0.5)
        if s * 0.10 <= bow <= s * 0.22:
            return (1.0, 1.0, 1.0, 1.0)
        if s * 0.48 <= x <= s * 0.94 and abs(y - s * 0.5) <= s * 0.06:
            return (1.0, 1.0, 1.0, 1.0)
        for tx in (0.70, 0.84):
            if abs(x - s * tx) <= s * 0.045 and s * 0.5 <= y <= s * 0.70:
                return (1.0, 1.0, 1.0, 1.0)
        return CLEAR
    return f


def pause(size):
    bar = shapes.rounded(int(size * 0.22), int(size * 0.64), size * 0.08)
    def f(x, y):
        for left in (size * 0.22, size * 0.56):
            if bar(x - left, y - size * 0.18)[3] > 0:
                return (1.0, 1.0, 1.0, 1.0)
        return CLEAR
    return f


if __name__ == "__main__":
    for i, (body, rim) in enumerate(LEAGUES):
        shapes.write_png("league%d" % i, 160, 160, badge(160, body, rim))
    shapes.write_png("gem", 96, 96, gem(96))
    shapes.write_png("key", 96, 96, key(96))
    shapes.write_png("pause", 96, 96, pause(96))
