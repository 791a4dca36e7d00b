#!/usr/bin/env python3
"""Draws the game's icon: a night tile with a strip running away to the start lights.

One list of shapes makes both the scalable SVG and the PNGs of the fixed sizes, so the two never
drift apart. Only the standard library is used (zlib and struct write the PNGs), so the icons
can be remade on any machine with Python 3:

    python3 packaging/make_icons.py

The results are checked in under packaging/icons/hicolor/, laid out as the icon theme wants
them, and installed from there as they are.
"""

import os
import struct
import zlib

VIEW = 256  # the design grid; every coordinate below is on it
SIZES = (48, 64, 128, 256)
SAMPLES = 4  # per axis and pixel: 16 samples give smooth edges at 48 px

# The tile every other shape is clipped to: x, y, width, height, corner radius.
TILE = (8, 8, 240, 240, 44)
TILE_COLOUR = "#20263a"

# Drawn in order over the tile, each clipped to it.
SHAPES = [
    # the light housing above the far end of the strip
    ("rrect", "#0f1320", (66, 20, 124, 40, 20)),
    # the strip, narrowing towards the horizon
    ("poly", "#474d5c", [(106, 72), (150, 72), (238, 248), (18, 248)]),
    # its white edge lines
    ("poly", "#d9dde6", [(106, 72), (110, 72), (34, 248), (18, 248)]),
    ("poly", "#d9dde6", [(146, 72), (150, 72), (238, 248), (222, 248)]),
    # the dashed centre line, wider as it comes closer
    ("poly", "#f5c431", [(126.5, 84), (129.5, 84), (130, 100), (126, 100)]),
    ("poly", "#f5c431", [(125.5, 116), (130.5, 116), (131.5, 142), (124.5, 142)]),
    ("poly", "#f5c431", [(124, 164), (132, 164), (133.5, 206), (122.5, 206)]),
    # red, amber and green start lights
    ("circle", "#e8473f", (92, 40, 12)),
    ("circle", "#f5b82e", (128, 40, 12)),
    ("circle", "#4cd964", (164, 40, 12)),
]


def in_rrect(px, py, rect):
    x, y, w, h, r = rect
    if px < x or py < y or px > x + w or py > y + h:
        return False
    # Only the four corner squares need the distance test.
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def in_poly(px, py, points):
    inside = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > py) != (y2 > py):
            if px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
    return inside


def in_circle(px, py, circle):
    cx, cy, r = circle
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


TESTS = {"rrect": in_rrect, "poly": in_poly, "circle": in_circle}


def rgb(colour):
    return tuple(int(colour[i : i + 2], 16) for i in (1, 3, 5))


def colour_at(px, py):
    """The colour of the topmost shape at a point of the design grid, or None off the tile."""
    if not in_rrect(px, py, TILE):
        return None
    for kind, colour, geometry in reversed(SHAPES):
        if TESTS[kind](px, py, geometry):
            return colour
    return TILE_COLOUR


def render(size):
    """RGBA rows of the icon at size x size pixels, each pixel the mean of its samples."""
    scale = VIEW / size
    cache = {c: rgb(c) for c in [TILE_COLOUR] + [s[1] for s in SHAPES]}
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            r = g = b = hits = 0
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    c = colour_at((i + (si + 0.5) / SAMPLES) * scale, (j + (sj + 0.5) / SAMPLES) * scale)
                    if c is not None:
                        cr, cg, cb = cache[c]
                        r, g, b, hits = r + cr, g + cg, b + cb, hits + 1
            if hits:
                row += bytes((r // hits, g // hits, b // hits, round(255 * hits / SAMPLES**2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def num(v):
    return ("%g" % v)


def svg():
    x, y, w, h, r = TILE
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (VIEW, VIEW, VIEW, VIEW),
        '  <clipPath id="tile"><rect x="%d" y="%d" width="%d" height="%d" rx="%d"/></clipPath>' % (x, y, w, h, r),
        '  <rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="%s"/>' % (x, y, w, h, r, TILE_COLOUR),
        '  <g clip-path="url(#tile)">',
    ]
    for kind, colour, g in SHAPES:
        if kind == "rrect":
            lines.append('    <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (*map(num, g), colour))
        elif kind == "poly":
            points = " ".join("%s,%s" % (num(px), num(py)) for px, py in g)
            lines.append('    <polygon points="%s" fill="%s"/>' % (points, colour))
        else:
            lines.append('    <circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (*map(num, g), colour))
    lines += ["  </g>", "</svg>", ""]
    return "\n".join(lines)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print("wrote", path)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons", "hicolor")
    write(os.path.join(root, "scalable", "apps", "dragstrip.svg"), svg().encode())
    for size in SIZES:
        write(os.path.join(root, "%dx%d" % (size, size), "apps", "dragstrip.png"), png(size, render(size)))


if __name__ == "__main__":
    main()
