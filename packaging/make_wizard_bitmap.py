#!/usr/bin/env python3
"""Draws the picture of the installer's finish page (and the uninstaller's)
and writes it as wizard.bmp beside this script: the program icon of
resources/make_icon.py at 128 x 128 on a white 164 x 314 page, as a 24-bit
bitmap. Standard library only; the same bytes on every run.

    python3 packaging/make_wizard_bitmap.py [output.bmp]
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
import make_icon  # noqa: E402

WIDTH, HEIGHT = 164, 314
ICON = 128
LEFT, TOP = (WIDTH - ICON) // 2, 40
PAGE = (255, 255, 255)


def picture():
    """Rows of RGB pixels, top row first."""
    icon = make_icon.render(ICON)
    rows = []
    for j in range(HEIGHT):
        row = []
        for i in range(WIDTH):
            r, g, b = PAGE
            if LEFT <= i < LEFT + ICON and TOP <= j < TOP + ICON:
                ir, ig, ib, a = icon[j - TOP][i - LEFT]
                r, g, b = (round(p + (q - p) * a / 255) for p, q in zip((r, g, b), (ir, ig, ib)))
            row.append((r, g, b))
        rows.append(row)
    return rows


def bmp(rows):
    stride = (WIDTH * 3 + 3) // 4 * 4
    pixels = b"".join(bytes(c for (r, g, b) in row for c in (b, g, r)).ljust(stride, b"\0")
                      for row in reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "wizard.bmp")
    with open(target, "wb") as f:
        f.write(bmp(picture()))


if __name__ == "__main__":
    main()
