#!/usr/bin/env python3
"""Draws the roll's hint glyphs and cursor images into resources/roll/*.png.

Our own artwork, made from a few strokes, circles and polygons: a white shape over a dark
rim so that it reads on light and dark backgrounds. Run from the repository root; the PNGs
are committed, the build only embeds them.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SS = 4  # samples per pixel along each axis
WHITE = (255, 255, 255)
RIM = (11, 14, 20)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def inside_polygon(px, py, pts):
    inside = False
    n = len(pts)
    for i in range(n):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % n]
        if (y1 > py) != (y2 > py):
            if px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
    return inside


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0.0)] * w for _ in range(h)]

    def _cover(self, test, colour):
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if test(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    a = hits / (SS * SS)
                    r, g, b, old = self.px[y][x]
                    na = a + old * (1 - a)
                    mix = [int((c * a + oc * old * (1 - a)) / na) for c, oc in zip(colour, (r, g, b))]
                    self.px[y][x] = (mix[0], mix[1], mix[2], na)

    def strokes(self, lines, width, colour):
        half = width / 2
        self._cover(lambda x, y: any(seg_dist(x, y, *l) <= half for l in lines), colour)

    def ring(self, cx, cy, r, width, colour):
        self._cover(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2, colour)

    def disc(self, cx, cy, r, colour):
        self._cover(lambda x, y: math.hypot(x - cx, y - cy) <= r, colour)

    def polygon(self, pts, colour):
        self._cover(lambda x, y: inside_polygon(x, y, pts), colour)

    def cells(self, rows, cell, colour):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                c = {'#': RIM, 'o': colour}.get(ch)
                if c:
                    for y in range(j * cell, (j + 1) * cell):
                        for x in range(i * cell, (i + 1) * cell):
                            self.px[y][x] = (c[0], c[1], c[2], 1.0)

    def png(self):
        raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', r, g, b, int(round(a * 255))) for r, g, b, a in row)
                       for row in self.px)

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def outlined_strokes(c, lines, width):
    c.strokes(lines, width + 3, RIM)
    c.strokes(lines, width, WHITE)


def polyline(pts):
    return [(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]) for i in range(len(pts) - 1)]


def closed(pts):
    return polyline(pts + [pts[0]])


def arrow(c):
    pts = [(8, 2), (8, 44), (18, 35), (25, 50), (31, 47), (24, 32), (37, 32)]
    c.polygon([(x, y) for x, y in pts], RIM)
    c.strokes(closed(pts), 3.5, RIM)
    inner = [(10.5, 7.5), (10.5, 38.5), (18.8, 31.2), (26, 46.5), (28, 45.5), (21, 30), (32, 30)]
    c.polygon(inner, WHITE)


def glyph_pencil():
    c = Canvas(64, 64)
    body = [(10, 54), (14, 40), (46, 8), (56, 18), (24, 50)]
    outlined_strokes(c, closed(body) + [(14, 40, 24, 50), (40, 14, 50, 24)], 4)
    return c


def glyph_point():
    c = Canvas(64, 64)
    outlined_strokes(c, [(10, 44, 26, 32), (38, 32, 54, 20)], 3)
    for cx, cy in ((10, 44), (54, 20)):
        c.disc(cx, cy, 5.5, RIM)
        c.disc(cx, cy, 4, WHITE)
    c.disc(32, 32, 8, RIM)
    c.disc(32, 32, 6.5, WHITE)
    return c


def glyph_select():
    c = Canvas(64, 64)
    lines = []
    for (x, y, dx, dy) in ((8, 8, 1, 1), (56, 8, -1, 1), (8, 56, 1, -1), (56, 56, -1, -1)):
        lines += [(x, y + dy * 4, x, y + dy * 16), (x + dx * 4, y, x + dx * 16, y)]
    outlined_strokes(c, lines, 5)
    for (x, y) in ((8, 8), (56, 8), (8, 56), (56, 56)):
        c.ring(x + (4 if x < 32 else -4), y + (4 if y < 32 else -4), 4, 5, WHITE)
    return c


def glyph_cut():
    c = Canvas(64, 64)
    tri = [(4, 4), (26, 4), (4, 26)]
    blade = [(16, 60), (52, 22), (60, 22), (60, 60)]
    for shape in (tri, blade):
        c.polygon(shape, RIM)
        c.strokes(closed(shape), 3, RIM)
    c.polygon([(6, 6), (22, 6), (6, 22)], WHITE)
    c.polygon([(20, 58), (53, 24), (58, 24), (58, 58)], WHITE)
    c.polygon([(44, 40), (54, 40), (54, 48), (44, 48)], RIM)
    return c


def glyph_brush():
    # The head's outline is closed around (10/24, 8/24) of the size: the brush cursor fills it
    # with the colour of a new note.
    c = Canvas(64, 64)
    tip = [(4, 4), (22, 6), (36, 18), (38, 38), (18, 36), (6, 22)]
    outlined_strokes(c, closed(tip) + [(38, 28, 58, 48), (28, 38, 48, 58), (48, 58, 58, 48)], 3.5)
    c.ring(43, 43, 4, 3, WHITE)
    return c


def glyph_stamp():
    c = Canvas(49, 55)
    c.ring(24.5, 10, 7, 4, RIM)
    c.ring(24.5, 10, 7, 2.5, WHITE)
    outlined_strokes(c, [(20, 17, 20, 28), (29, 17, 29, 28)] + closed([(6, 28), (43, 28), (43, 40), (6, 40)])
                     + [(6, 48, 43, 48)], 3)
    return c


def cursor_select():
    c = Canvas(64, 64)
    arrow(c)
    lines = []
    for i in range(3):
        a, b = 38 + i * 8, 38 + i * 8 + 5
        lines += [(a, 38, b, 38), (a, 62, b, 62), (38, a, 38, b), (62, a, 62, b)]
    outlined_strokes(c, lines, 2.5)
    return c


def cursor_stamp():
    c = Canvas(64, 64)
    arrow(c)
    outlined_strokes(c, [(38, 42, 60, 42), (38, 50, 60, 50), (38, 58, 60, 58)], 3)
    return c


HAND = [
    "................",
    "......##........",
    ".....#oo#.......",
    ".....#oo#.......",
    ".....#oo#.......",
    ".....#oo###.....",
    ".....#oo#oo##...",
    "..##.#oo#oo#o#..",
    ".#oo##oooooo#o#.",
    ".#oo#ooooooooo#.",
    "..#oooooooooooo#",
    "..#ooooooooooo#.",
    "...#oooooooooo#.",
    "....#oooooooo#..",
    ".....#oooooo#...",
    ".....########...",
]


def cursor_hand():
    c = Canvas(64, 64)
    c.cells(HAND, 4, WHITE)
    return c


ART = {
    'glyph_pencil.png': glyph_pencil,
    'glyph_point.png': glyph_point,
    'glyph_select.png': glyph_select,
    'glyph_cut.png': glyph_cut,
    'glyph_brush.png': glyph_brush,
    'glyph_stamp.png': glyph_stamp,
    'cursor_select.png': cursor_select,
    'cursor_stamp.png': cursor_stamp,
    'cursor_hand.png': cursor_hand,
}

if __name__ == '__main__':
    out = Path(sys.argv[1] if len(sys.argv) > 1 else 'resources/roll')
    for name, draw in ART.items():
        (out / name).write_bytes(draw().png())
        print('wrote', out / name)
