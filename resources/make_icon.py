#!/usr/bin/env python3
"""Draws the program icon and writes it as Vek.ico beside this script.

Five images: 256 x 256 as PNG with alpha, then 48, 32, 24 and 16 as 32-bit
bitmaps with their AND masks. Standard library only; the output is the same
byte for byte on every run, so the committed Vek.ico can be checked against it.

    python3 resources/make_icon.py [output.ico]
"""
import math
import os
import struct
import sys
import zlib

SIZES = (256, 48, 32, 24, 16)

TOP = (38, 110, 210)       # background gradient, top
BOTTOM = (18, 46, 120)     # background gradient, bottom
MARK = (255, 255, 255)     # the V
ACCENT = (250, 170, 40)    # the dot above it


def box_distance(x, y, half, radius):
    """Signed distance from (x, y) to a rounded square centred on (0.5, 0.5)."""
    qx = abs(x - 0.5) - half + radius
    qy = abs(y - 0.5) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment_distance(x, y, a, b, radius):
    """Signed distance from (x, y) to a stroke of the given radius from a to b."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) - radius


def coverage(distance, size):
    """Antialiased coverage of a shape for a pixel of the given image size."""
    return max(0.0, min(1.0, 0.5 - distance * size))


def mix(under, over, amount):
    return tuple(u + (o - u) * amount for u, o in zip(under, over))


def pixel(x, y, size):
    """Straight (not premultiplied) RGBA of the picture at (x, y) in [0, 1]."""
    alpha = coverage(box_distance(x, y, 0.46, 0.19), size)
    if alpha == 0.0:
        return (0, 0, 0, 0)
    colour = mix(TOP, BOTTOM, y)
    stroke = 0.085
    mark = min(segment_distance(x, y, (0.27, 0.36), (0.5, 0.78), stroke),
               segment_distance(x, y, (0.73, 0.36), (0.5, 0.78), stroke))
    colour = mix(colour, MARK, coverage(mark, size))
    dot = math.hypot(x - 0.5, y - 0.27) - 0.075
    colour = mix(colour, ACCENT, coverage(dot, size))
    return tuple(round(c) for c in colour) + (round(alpha * 255),)


def render(size):
    """Rows of RGBA pixels, top row first."""
    return [[pixel((i + 0.5) / size, (j + 0.5) / size, size) for i in range(size)]
            for j in range(size)]


def png(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    size = len(rows)
    mask_row = (size + 31) // 32 * 4
    colours = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:  # set bits are transparent
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(colours) + len(mask), 0, 0, 0, 0)
    return header + colours + bytes(mask)


def icon():
    images = [png(render(s)) if s == 256 else dib(render(s)) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        edge = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "Vek.ico")
    with open(target, "wb") as f:
        f.write(icon())


if __name__ == "__main__":
    main()
