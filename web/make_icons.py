#!/usr/bin/env python3
"""Writes the web app's icons (a stick figure mid-kick) as PNG files into the folder given.

Drawn here rather than shipped as images: the standard library is enough (zlib for PNG), and the
sizes the manifest names all come from the one drawing.
"""
import math
import struct
import sys
import zlib

BACKGROUND = (27, 32, 48)
FIGURE = (240, 242, 248)
ACCENT = (230, 80, 70)

# The figure in a unit square (x right, y down): head circle and limb segments with widths.
HEAD = ((0.56, 0.24), 0.09)
SEGMENTS = [
    ((0.54, 0.34), (0.47, 0.60), 0.055),  # body
    ((0.52, 0.40), (0.30, 0.33), 0.045),  # arm back
    ((0.52, 0.40), (0.72, 0.47), 0.045),  # arm front
    ((0.47, 0.60), (0.36, 0.83), 0.05),   # standing leg
    ((0.47, 0.60), (0.78, 0.62), 0.05),   # kicking leg
]
BURST = ((0.83, 0.62), 0.06)


def distance_to_segment(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage(distance, radius, pixel):
    """Anti-aliased coverage of a shape edge `radius` away, for a pixel of size `pixel`."""
    return max(0.0, min(1.0, (radius - distance) / pixel + 0.5))


def draw(size, inset):
    """RGB rows; `inset` shrinks the figure toward the centre (maskable icons keep a safe zone)."""
    rows = []
    pixel = 1.0 / size
    for y in range(size):
        row = bytearray()
        for x in range(size):
            u = ((x + 0.5) / size - 0.5) / inset + 0.5
            v = ((y + 0.5) / size - 0.5) / inset + 0.5
            px = pixel / inset
            ink = coverage(math.hypot(u - HEAD[0][0], v - HEAD[0][1]), HEAD[1], px)
            for a, b, width in SEGMENTS:
                ink = max(ink, coverage(distance_to_segment(u, v, a, b), width / 2, px))
            burst = coverage(math.hypot(u - BURST[0][0], v - BURST[0][1]), BURST[1], px) * (1 - ink)
            for c in range(3):
                value = BACKGROUND[c] * (1 - ink - burst) + FIGURE[c] * ink + ACCENT[c] * burst
                row.append(int(round(value)))
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, size, inset in (("icon-192.png", 192, 1.0), ("icon-512.png", 512, 1.0), ("icon-maskable-512.png", 512, 0.75)):
        write_png(f"{folder}/{name}", size, draw(size, inset))


if __name__ == "__main__":
    main()
