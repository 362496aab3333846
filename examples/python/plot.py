#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""plot.py - y = sin(x) and y = cos(3x) / 2 over two turns, in a framed plot
area with ticks, a title, a label on each axis (the y one turned up) and a
legend; saved as plot.png beside it when given a path (`plot.py FILE.png`)."""
import sys

import numpy as np

import framebuffer

LEFT, TOP, RIGHT, BOTTOM = 70, 50, 609, 419
INK, GRID, SINE, COSINE, PAPER = 1, 2, 3, 4, 0


def to_screen(x, y):
    sx = LEFT + (x / (4 * np.pi)) * (RIGHT - LEFT)
    sy = (TOP + BOTTOM) / 2 - y * (BOTTOM - TOP) / 2.4
    return np.stack([sx, sy], axis=1).round().astype(np.int32)


with framebuffer.open(title="plot") as fb:
    fb.palette = [(255, 255, 255), (20, 20, 20), (215, 215, 225), (200, 30, 60), (30, 90, 200)]
    fb.color = PAPER
    fb.box(0, 0, 639, 479)
    fb.color = GRID
    for k in range(1, 8):  # a grid line every half turn
        x = LEFT + k * (RIGHT - LEFT) // 8
        fb.line(x, TOP, x, BOTTOM)
    fb.line(LEFT, (TOP + BOTTOM) // 2, RIGHT, (TOP + BOTTOM) // 2)
    fb.color = INK
    fb.rect(LEFT - 1, TOP - 1, RIGHT + 1, BOTTOM + 1)
    for k in range(9):
        x = LEFT + k * (RIGHT - LEFT) // 8
        fb.line(x, BOTTOM + 1, x, BOTTOM + 5)
        label = "%gπ" % (k / 2) if k else "0"
        fb.text(x - fb.text_width(label) // 2, BOTTOM + 8, label)
    for value, y in (
        (1, TOP + (BOTTOM - TOP) // 2 - int((BOTTOM - TOP) / 2.4)),
        (0, (TOP + BOTTOM) // 2),
        (-1, (TOP + BOTTOM) // 2 + int((BOTTOM - TOP) / 2.4)),
    ):
        fb.line(LEFT - 5, y, LEFT - 1, y)
        fb.text(LEFT - 10 - fb.text_width(str(value)), y - 8, str(value))

    xs = np.linspace(0, 4 * np.pi, 800)
    fb.set_clip(LEFT, TOP, RIGHT, BOTTOM)  # the curves stay in their area
    for colour, ys in ((SINE, np.sin(xs)), (COSINE, np.cos(3 * xs) / 2)):
        fb.color = colour
        points = to_screen(xs, ys)
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            fb.thick_line(x1, y1, x2, y2, width=3)
    fb.set_clip()

    fb.color = INK
    fb.set_text_style(2)
    title = "Two waves"
    fb.text((640 - fb.text_width(title)) // 2, 12, title)
    fb.set_text_style(1)
    label = "x (radians)"
    fb.text((LEFT + RIGHT - fb.text_width(label)) // 2, BOTTOM + 30, label)
    fb.set_text_style(1, "up")
    label = "y"
    fb.text(20, (TOP + BOTTOM + fb.text_width(label)) // 2, label)
    fb.set_text_style(1)
    for row, (colour, name) in enumerate(((SINE, "sin x"), (COSINE, "cos 3x / 2"))):
        fb.color = colour
        fb.box(RIGHT - 120, TOP + 10 + row * 20, RIGHT - 100, TOP + 22 + row * 20)
        fb.color = INK
        fb.text(RIGHT - 94, TOP + 8 + row * 20, name)
    if len(sys.argv) > 1:
        fb.save_png(sys.argv[1])
