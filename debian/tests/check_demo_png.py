#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that a PNG file is the README example's picture: 640 x 480 with a
palette, a red box from (100, 100) to (539, 379) and a blue circle of
radius 100 round the centre, on the untouched background.

usage: check_demo_png.py FILE.png
"""
import struct
import sys
import zlib


def chunks(data):
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        yield kind, data[pos + 8 : pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def rows(width, height, raw):
    """The unfiltered rows of an 8-bit, one-byte-per-pixel image."""
    previous = bytearray(width)
    for y in range(height):
        start = y * (width + 1)
        kind, row = raw[start], bytearray(raw[start + 1 : start + 1 + width])
        for x in range(width):
            a = row[x - 1] if x else 0
            b = previous[x]
            c = previous[x - 1] if x else 0
            row[x] = (row[x] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
        yield bytes(row)
        previous = row


def main(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return f"{path}: no PNG"
    parts = {}
    for kind, body in chunks(data):
        parts[kind] = parts.get(kind, b"") + body
    width, height, depth, colour = struct.unpack(">IIBB", parts[b"IHDR"][:10])
    if (width, height, depth, colour) != (640, 480, 8, 3):
        return f"{path}: {width} x {height}, depth {depth}, colour type {colour}"
    palette = parts[b"PLTE"]
    picture = list(rows(width, height, zlib.decompress(parts[b"IDAT"])))

    def colour_at(x, y):
        i = picture[y][x]
        return tuple(palette[3 * i : 3 * i + 3])

    red, blue = (255, 0, 0), (0, 0, 255)
    background = colour_at(20, 20)
    wanted = [
        ((20, 20), background),
        ((620, 460), background),
        ((100, 100), red),  # the box's corners
        ((539, 379), red),
        ((320, 240), red),  # inside the circle, which is not filled
        ((99, 240), background),
        ((320, 140), blue),  # the circle's top, bottom, left and right
        ((320, 340), blue),
        ((220, 240), blue),
        ((420, 240), blue),
    ]
    wrong = [f"({x}, {y}) is {colour_at(x, y)}, not {c}" for (x, y), c in wanted if colour_at(x, y) != c]
    if background in (red, blue) or wrong:
        return f"{path}: " + "; ".join(wrong or ["the background is red or blue"])
    return None


if __name__ == "__main__":
    error = main(sys.argv[1])
    if error:
        sys.exit(error)
