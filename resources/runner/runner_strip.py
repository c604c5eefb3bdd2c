#!/usr/bin/env python3
"""Draws the runner sprite strip into resources/roll/runner_strip.png.

Our own artwork: a small figure running in 36 frames of 64 x 64 pixels side by side
(2304 x 64, RGBA), a white body over a dark rim so that the roll can tint it. The figure
stands with its feet on the bottom centre of each frame. Run from the repository root; the
PNG is committed, the build embeds it with the roll's other images.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from make_roll_art import seg_dist  # noqa: E402

FRAMES = 36
SIZE = 64
SS = 3  # samples per pixel along each axis
WHITE = (255, 255, 255)
RIM = (20, 24, 34)


def limb(origin, length, angle):
    x, y = origin
    return (x + length * math.sin(angle), y + length * math.cos(angle))


def figure(phase):
    """Segments (a, b, width) and circles (centre, radius) of the runner at phase 0..1."""
    w = 2.0 * math.pi * phase
    bob = 1.5 * abs(math.sin(w))
    hip = (32.0, 38.0 - bob)
    neck = (34.0, 22.0 - bob)
    head = (35.5, 14.0 - bob)
    segs = [(hip, neck, 4.2)]
    for side in (0.0, math.pi):
        swing = 0.75 * math.sin(w + side)
        knee = limb(hip, 12.0, swing)
        bend = 0.25 + 0.65 * max(0.0, math.sin(w + side + 1.2))
        foot = limb(knee, 12.0, swing - bend)
        segs += [(hip, knee, 3.6), (knee, foot, 3.2)]
        arm = -0.8 * math.sin(w + side)
        elbow = limb(neck, 9.0, arm)
        hand = limb(elbow, 8.0, arm + 1.3)
        segs += [(neck, elbow, 3.0), (elbow, hand, 2.6)]
    return segs, [(head, 5.2)]


def coverage(px, py, segs, circles, grow):
    for a, b, width in segs:
        if seg_dist(px, py, a[0], a[1], b[0], b[1]) <= width / 2.0 + grow:
            return True
    for (cx, cy), r in circles:
        if math.hypot(px - cx, py - cy) <= r + grow:
            return True
    return False


def frame_pixels(phase):
    segs, circles = figure(phase)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            body = rim = 0
            for sy in range(SS):
                for sx in range(SS):
                    px = x + (sx + 0.5) / SS
                    py = y + (sy + 0.5) / SS
                    if coverage(px, py, segs, circles, 0.0):
                        body += 1
                    elif coverage(px, py, segs, circles, 1.3):
                        rim += 1
            n = SS * SS
            a = (body + rim) / n
            if a <= 0.0:
                row.append((0, 0, 0, 0))
                continue
            t = body / (body + rim)
            rgb = tuple(round(RIM[i] + (WHITE[i] - RIM[i]) * t) for i in range(3))
            row.append(rgb + (round(255 * a),))
        rows.append(row)
    return rows


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    frames = [frame_pixels(i / FRAMES) for i in range(FRAMES)]
    strip = [sum((frames[f][y] for f in range(FRAMES)), []) for y in range(SIZE)]
    out = Path("resources/roll/runner_strip.png")
    write_png(out, FRAMES * SIZE, SIZE, strip)
    print(out, out.stat().st_size, "bytes")


if __name__ == "__main__":
    main()
