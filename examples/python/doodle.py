#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""doodle.py - draw with the mouse: the left button draws, the right one
rubs out, the wheel sets the pen's width, 1 to 8 pick a colour, C clears,
Escape ends. It takes every key, so 1 to 4 pick colours, not the window's
scale, and Escape ends it from a remote viewer too; the viewer's keys move to
Ctrl (Ctrl+S saves the picture). Headless (no input), it draws a spiral by
itself."""
import math

import framebuffer

COLOURS = [
    (0, 0, 0),
    (220, 40, 40),
    (40, 160, 60),
    (40, 80, 220),
    (240, 170, 20),
    (150, 60, 190),
    (20, 170, 190),
    (120, 120, 120),
]
WHITE = 9

with framebuffer.open(title="doodle") as fb:
    fb.palette = COLOURS + [(255, 255, 255)] * 2
    fb.color = WHITE
    fb.box(0, 0, 639, 479)
    fb.color, width, last = 0, 3, None
    try:
        fb.enable_input(all_keys=True)
        events = fb.events()
    except OSError:  # headless: a spiral instead of a hand
        points = [
            (320 + int(t * 0.8 * math.cos(t / 12)), 240 + int(t * 0.8 * math.sin(t / 12)))
            for t in range(0, 280)
        ]
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            fb.color = (x1 // 80) % 8
            fb.thick_line(x1, y1, x2, y2, width=5)
        events = iter(())
    pen = fb.color
    for e in events:
        if e.type == "key_down" and e.key == "escape":
            break
        if e.type == "key_down" and e.key in "12345678":
            pen = fb.color = int(e.key) - 1
        elif e.type == "key_down" and e.key == "c":
            fb.color = WHITE
            fb.box(0, 0, 639, 479)
            fb.color = pen
        elif e.type == "wheel":
            width = max(1, min(30, width + e.y))
        elif e.type == "button_down":
            last = (e.x, e.y)
            fb.color = WHITE if e.button == "right" else pen
            fb.disc(e.x, e.y, width // 2)
        elif e.type == "button_up":
            last = None
        elif e.type == "mouse_move" and last and e.x >= 0:
            fb.thick_line(*last, e.x, e.y, width=width)
            last = (e.x, e.y)
