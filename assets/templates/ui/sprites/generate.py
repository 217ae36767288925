#!/usr/bin/env python3
"""Writes the end screens' sprites (white shapes, tinted by the images that
draw them) next to this file. Run it again after changing a shape; the PNGs
are committed. Standard library only."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel along each axis (anti-aliasing)


def write_png(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..1 for a point in pixel units, y down."""
    rows = bytearray()
    for py in range(height):
        rows.append(0)
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = pixel(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                r, g, b = (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3])
            else:
                r = g = b = 1.0
            rows += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(png)


WHITE = (1.0, 1.0, 1.0, 1.0)
CLEAR = (1.0, 1.0, 1.0, 0.0)


def disc(size):
    c = size / 2
    return lambda x, y: WHITE if math.hypot(x - c, y - c) <= c - 1 else CLEAR


def ring(size, thickness):
    c = size / 2
    def f(x, y):
        d = math.hypot(x - c, y - c)
        return WHITE if c - 1 - thickness <= d <= c - 1 else CLEAR
    return f


def rounded(width, height, radius):
    def f(x, y):
        cx = min(max(x, radius), width - radius)
        cy = min(max(y, radius), height - radius)
        return WHITE if math.hypot(x - cx, y - cy) <= radius else CLEAR
    return f


def shaded_button(width, height, radius):
    """A rounded button face: white on top, a darker lip along the bottom."""
    shape = rounded(width, height, radius)
    lip = height * 0.12
    def f(x, y):
        if shape(x, y)[3] == 0:
            return CLEAR
        inner = rounded(width, height - lip, radius)(x, y)[3] > 0
        v = 1.0 if inner else 0.72
        return (v, v, v, 1.0)
    return f


def play(size):
    # A triangle pointing right inside a rounded square outline.
    s = float(size)
    frame = rounded(size, size, size * 0.22)
    hole = lambda x, y: rounded(size - 20, size - 20, size * 0.22 - 10)(x - 10, y - 10)
    a, b, c = (s * 0.40, s * 0.30), (s * 0.40, s * 0.70), (s * 0.72, s * 0.50)
    def inside_triangle(x, y):
        def side(p, q):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
        d1, d2, d3 = side(a, b), side(b, c), side(c, a)
        return (d1 <= 0 and d2 <= 0 and d3 <= 0) or (d1 >= 0 and d2 >= 0 and d3 >= 0)
    def f(x, y):
        if frame(x, y)[3] > 0 and hole(x, y)[3] == 0:
            return WHITE
        return WHITE if inside_triangle(x, y) else CLEAR
    return f


def crosshair(size):
    c = size / 2
    def f(x, y):
        d = math.hypot(x - c, y - c)
        if c * 0.62 <= d <= c * 0.78:
            return WHITE
        if d <= c * 0.12:
            return WHITE
        if (abs(x - c) <= size * 0.045 and c * 0.3 <= abs(y - c) <= c - 1) or \
           (abs(y - c) <= size * 0.045 and c * 0.3 <= abs(x - c) <= c - 1):
            return WHITE
        return CLEAR
    return f


def coin(size):
    c = size / 2
    gold = (1.0, 0.80, 0.18)
    rim = (0.86, 0.56, 0.08)
    shine = (1.0, 0.92, 0.55)
    def f(x, y):
        d = math.hypot(x - c, y - c)
        if d > c - 1:
            return CLEAR
        if d > c * 0.80:
            return rim + (1.0,)
        if d > c * 0.66:
            return gold + (1.0,)
        if abs(x - c) < size * 0.07 and abs(y - c) < size * 0.22:
            return shine + (1.0,)
        return gold + (1.0,)
    return f


def flare(width, height):
    # A soft upright band: opaque in the middle, fading to nothing at both sides.
    def f(x, y):
        t = (x - width / 2) / (width / 2)
        return (1.0, 1.0, 1.0, max(0.0, math.exp(-4.0 * t * t) - 0.02))
    return f


if __name__ == "__main__":
    write_png("disc", 256, 256, disc(256))
    write_png("ring", 256, 256, ring(256, 30))
    write_png("button", 360, 110, shaded_button(360, 110, 50))
    write_png("panel", 240, 100, rounded(240, 100, 48))
    write_png("bar", 400, 40, rounded(400, 40, 19))
    write_png("play", 96, 96, play(96))
    write_png("crosshair", 96, 96, crosshair(96))
    write_png("coin", 96, 96, coin(96))
    write_png("flare", 48, 128, flare(48, 128))
