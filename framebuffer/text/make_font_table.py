#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the library's font table from the 8x16 VGA console fonts, with
gaps in a few ranges filled from the 8x16 Fixed console fonts, then from
the 16-pixel Terminus font (an X11 PCF file).

Each PSF file holds up to 512 glyphs with a table of the code points each
shows: the glyph's own code point first, then stand-ins (a light box line
for a heavy one, a letter for its circled form). Only own code points are
taken, so that no character is drawn as a look-alike; U+FFFD, which no
glyph owns, takes the glyph the fonts give it. The files agree on every
glyph they share, so their order does not matter. The VGA files come
first; each group after a --fill only adds code points of FILL_RANGES that
the files before it lack, so the text keeps one face where it can.

usage: make_font_table.py OUTPUT.h FONT.psf.gz... [--fill FONT... ]...
"""
import gzip
import os
import struct
import sys

REPLACEMENT = 0xFFFD

# Hebrew and Arabic letters are left out: drawn one cell after another from
# left to right, unjoined, they would not read as those scripts.
RIGHT_TO_LEFT = ((0x0590, 0x06FF), (0xFB1D, 0xFDFF), (0xFE70, 0xFEFF))


# What the fill fonts may add: the scripts and signs the header promises,
# and nothing more, so that a second face does not creep in elsewhere.
FILL_RANGES = (
    (0x0100, 0x017F),  # Latin Extended-A
    (0x0370, 0x03FF),  # Greek
    (0x0400, 0x04FF),  # Cyrillic
    (0x2190, 0x21FF),  # arrows
    (0x2500, 0x259F),  # box drawing and block elements
)


# Code points that the VGA files give another character's glyph, left for
# the fill fonts: U+03F4, the capital theta symbol, shows an accent there.
WRONG_IN_FIRST = (0x03F4,)

# Box drawing lines meet across cells, and the faces draw them at different
# places and weights: the block comes whole from one face.
ONE_FACE_RANGES = ((0x2500, 0x257F),)


def in_ranges(point, ranges):
    return any(first <= point <= last for first, last in ranges)


def right_to_left(point):
    return in_ranges(point, RIGHT_TO_LEFT)


def psf1_entries(data):
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    if not mode & 2:
        raise ValueError("no code point table")
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    pos = 4 + count * height
    for glyph in glyphs:
        points, in_sequence = [], False
        while True:
            (unit,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if unit == 0xFFFF:
                break
            if unit == 0xFFFE:
                in_sequence = True  # combining sequences: not single characters
            elif not in_sequence:
                points.append(unit)
        yield 8, height, glyph, points


def psf2_entries(data):
    _, _, header, flags, count, size, height, width = struct.unpack_from("<8I", data, 0)
    if not flags & 1:
        raise ValueError("no code point table")
    glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
    pos = header + count * size
    for glyph in glyphs:
        points, in_sequence = [], False
        while True:
            lead = data[pos]
            if lead == 0xFF:
                pos += 1
                break
            if lead == 0xFE:
                pos += 1
                in_sequence = True
                continue
            length = 1 if lead < 0x80 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
            if not in_sequence:
                points.append(ord(data[pos:pos + length].decode("utf-8")))
            pos += length
        yield width, height, glyph, points


# The tables of an X11 PCF font that a cell needs.
PCF_PROPERTIES, PCF_ACCELERATORS, PCF_METRICS = 1 << 0, 1 << 1, 1 << 2
PCF_BITMAPS, PCF_BDF_ENCODINGS = 1 << 3, 1 << 5


def pcf_tables(data):
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, _, _, offset = struct.unpack_from("<4I", data, 8 + 16 * i)
        tables[kind] = offset
    return tables


def pcf_table(data, tables, kind):
    """The table's format, its byte order for struct, and where it begins."""
    if kind not in tables:
        raise ValueError("a PCF table is missing")
    (fmt,) = struct.unpack_from("<I", data, tables[kind])
    return fmt, ">" if fmt & 4 else "<", tables[kind] + 4


def pcf_strings(data, tables):
    fmt, order, pos = pcf_table(data, tables, PCF_PROPERTIES)
    (count,) = struct.unpack_from(order + "I", data, pos)
    props = [struct.unpack_from(order + "iBi", data, pos + 4 + 9 * i) for i in range(count)]
    pos += 4 + 9 * count + (4 - count % 4) % 4
    (size,) = struct.unpack_from(order + "I", data, pos)
    strings = data[pos + 4:pos + 4 + size]

    def at(offset):
        return strings[offset:strings.index(b"\0", offset)].decode("ascii")

    return {at(name): at(value) for name, is_string, value in props if is_string}


def pcf_metrics(data, tables):
    fmt, order, pos = pcf_table(data, tables, PCF_METRICS)
    if fmt & 0x100:  # compressed: bytes biased by 128
        (count,) = struct.unpack_from(order + "H", data, pos)
        return [tuple(b - 0x80 for b in data[pos + 2 + 5 * i:pos + 7 + 5 * i]) for i in range(count)]
    (count,) = struct.unpack_from(order + "I", data, pos)
    return [struct.unpack_from(order + "5h", data, pos + 4 + 12 * i) for i in range(count)]


def pcf_entries(data):
    tables = pcf_tables(data)
    if pcf_strings(data, tables).get("CHARSET_REGISTRY") != "ISO10646":
        raise ValueError("not a Unicode PCF font")
    _, order, pos = pcf_table(data, tables, PCF_ACCELERATORS)
    ascent, descent = struct.unpack_from(order + "ii", data, pos + 8)
    metrics = pcf_metrics(data, tables)
    fmt, order, pos = pcf_table(data, tables, PCF_BITMAPS)
    (count,) = struct.unpack_from(order + "I", data, pos)
    offsets = struct.unpack_from(order + f"{count}I", data, pos + 4)
    bitmaps = pos + 4 + 4 * count + 16
    pad, msb_first = 1 << (fmt & 3), bool(fmt & 8)
    _, order, pos = pcf_table(data, tables, PCF_BDF_ENCODINGS)
    first_col, last_col, first_row, last_row, _ = struct.unpack_from(order + "5H", data, pos)
    pos += 10
    for row in range(first_row, last_row + 1):
        for col in range(first_col, last_col + 1):
            (index,) = struct.unpack_from(order + "H", data, pos)
            pos += 2
            if index == 0xFFFF:
                continue
            left, right, width, up, down = metrics[index][:5]
            if left < 0 or right > width or up > ascent or down > descent:
                raise ValueError(f"U+{row << 8 | col:04X} reaches out of its cell")
            stride = ((right - left + 7) // 8 + pad - 1) // pad * pad
            glyph = bytearray(ascent + descent)
            start = bitmaps + offsets[index]
            for y in range(up + down):
                line = data[start + y * stride:start + (y + 1) * stride]
                bits = int.from_bytes(line, "big" if msb_first else "little")
                if not msb_first:  # bit 0 of each byte leftmost: reverse each byte
                    bits = int.from_bytes(bytes(int(f"{b:08b}"[::-1], 2) for b in line), "big")
                bits >>= 8 * stride - (right - left)
                glyph[ascent - up + y] = bits << (8 - right) & 0xFF
            yield width, ascent + descent, bytes(glyph), [row << 8 | col]


def entries(path):
    data = gzip.open(path).read()
    if data[:2] == b"\x36\x04":
        return psf1_entries(data)
    if data[:4] == b"\x72\xb5\x4a\x86":
        return psf2_entries(data)
    if data[:4] == b"\x01fcp":
        return pcf_entries(data)
    raise ValueError(f"{path}: not a PSF or PCF font")


def own_glyphs(paths):
    """Each file's glyphs by their own code points, and a stand-in for U+FFFD."""
    own, stand_in = {}, None
    for path in paths:
        for width, height, glyph, points in entries(path):
            if (width, height) != (8, 16):
                raise ValueError(f"{path}: {width}x{height} glyphs, not 8x16")
            if points and points[0] != REPLACEMENT and not right_to_left(points[0]):
                known = own.setdefault(points[0], glyph)
                if known != glyph:
                    raise ValueError(f"{path}: U+{points[0]:04X} differs from another file")
            if REPLACEMENT in points[1:] and stand_in is None:
                stand_in = glyph
    return own, stand_in


def one_face(faces, first, last):
    """The glyphs of first..last of the face that has the most of them."""
    def count(face):
        return sum(first <= point <= last for point in face)
    best = max(faces, key=count)  # the earliest of equals
    return {point: glyph for point, glyph in best.items() if first <= point <= last}


def collect(paths, fill_groups):
    own, stand_in = own_glyphs(paths)
    for point in WRONG_IN_FIRST:
        own.pop(point, None)
    faces = [dict(own)]
    for fill_paths in fill_groups:
        fill, _ = own_glyphs(fill_paths)
        faces.append(fill)
        for point, glyph in fill.items():
            if point not in own and in_ranges(point, FILL_RANGES):
                own[point] = glyph
    for first, last in ONE_FACE_RANGES:
        own = {point: glyph for point, glyph in own.items() if not first <= point <= last}
        own.update(one_face(faces, first, last))
    if REPLACEMENT not in own:
        if stand_in is None:
            raise ValueError("no glyph for U+FFFD")
        own[REPLACEMENT] = stand_in
    return own


def write(out_path, own):
    points = sorted(own)
    if points[:95] != list(range(0x20, 0x7F)):
        raise ValueError("ASCII is not whole: the library looks it up without a search")
    lines = [
        "// Generated by framebuffer/text/make_font_table.py from the 8x16 VGA and",
        "// Fixed console fonts and Terminus; do not edit. The fonts' licences:",
        "// debian/copyright.",
        "// Constants, so each user holds its own copy and the library exports none.",
        "#ifndef FRAMEBUFFER_FONT_TABLE_H",
        "#define FRAMEBUFFER_FONT_TABLE_H",
        "",
        "#include <cstdint>",
        "",
        "namespace fb",
        "{",
        f"constexpr uint32_t kFontGlyphCount = {len(points)};",
        f"constexpr uint32_t kFontReplacement = {points.index(REPLACEMENT)}; // U+FFFD",
        "constexpr uint32_t kFontCodePoints[] = {",
    ]
    for i in range(0, len(points), 8):
        lines.append("    " + ", ".join(f"0x{p:04X}" for p in points[i:i + 8]) + ",")
    lines += ["};", "constexpr uint8_t kFontGlyphs[][16] = {"]
    for p in points:
        rows = ", ".join(f"0x{b:02X}" for b in own[p])
        lines.append(f"    {{{rows}}}, // U+{p:04X}")
    lines += ["};", "} // namespace fb", "", "#endif", ""]
    with open(out_path + ".tmp", "w", encoding="ascii") as f:
        f.write("\n".join(lines))
    os.replace(out_path + ".tmp", out_path)


def main():
    groups = [[]]
    for arg in sys.argv[2:]:
        if arg == "--fill":
            groups.append([])
        else:
            groups[-1].append(arg)
    if len(sys.argv) < 2 or not all(groups):
        sys.exit(__doc__)
    try:
        write(sys.argv[1], collect(sorted(groups[0]), [sorted(g) for g in groups[1:]]))
    except (OSError, ValueError) as e:
        sys.exit(f"make_font_table.py: {e}")


if __name__ == "__main__":
    main()
