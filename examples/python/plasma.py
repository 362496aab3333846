#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""plasma.py - the library from Python through ctypes alone: no compiled glue.

A whole picture is computed in Python and put in with one fb_put_pixels
call, then its palette turns for three seconds, each turn set with one
fb_set_palette_range call.

The library is found through FRAMEBUFFER_LIB (the path of libframebuffer.so.1),
else through the installed pkg-config file, else by the system's loader.
"""
import ctypes
import math
import os
import subprocess
import sys

WIDTH, HEIGHT = 640, 480


class PaletteEntry(ctypes.Structure):
    _fields_ = [("blue", ctypes.c_uint8), ("green", ctypes.c_uint8), ("red", ctypes.c_uint8),
                ("reserved", ctypes.c_uint8)]


def load_library():
    path = os.environ.get("FRAMEBUFFER_LIB")
    if not path:
        try:
            libdir = subprocess.run(["pkg-config", "--variable=libdir", "framebuffer"],
                                    capture_output=True, text=True, check=True).stdout.strip()
            path = os.path.join(libdir, "libframebuffer.so.1")
        except (OSError, subprocess.CalledProcessError):
            path = "libframebuffer.so.1"
    lib = ctypes.CDLL(path)
    u32 = ctypes.c_uint32
    lib.fb_open.argtypes, lib.fb_open.restype = [ctypes.c_int], u32
    lib.fb_close.restype = u32
    lib.fb_block.restype = ctypes.c_void_p
    lib.fb_set_palette_range.argtypes = [u32, u32, ctypes.POINTER(PaletteEntry)]
    lib.fb_put_pixels.argtypes = [u32, u32, u32, u32, ctypes.c_char_p, ctypes.c_size_t]
    lib.fb_frame_wait.argtypes = [u32]
    return lib


def main():
    fb = load_library()
    rc = fb.fb_open(1)
    if not fb.fb_block():
        sys.exit("plasma.py: cannot open the picture (error %d)" % rc)

    # Plasma: a sum of waves, each pixel an index from 1 to 254.
    picture = bytearray(WIDTH * HEIGHT)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            v = (math.sin(x / 37.0) + math.sin(y / 23.0) + math.sin((x + y) / 51.0)
                 + math.sin(math.hypot(x - 320, y - 240) / 29.0))
            picture[y * WIDTH + x] = 1 + int((v + 4) / 8 * 253.99)
    fb.fb_put_pixels(0, 0, WIDTH, HEIGHT, bytes(picture), WIDTH)

    entries = (PaletteEntry * 254)()  # entries 1 to 254
    for step in range(90):  # three seconds at 30 a second
        for i, e in enumerate(entries, start=1):
            t = i / 254.0 * 2 * math.pi + step / 10.0
            e.red = int(127 + 127 * math.sin(t))
            e.green = int(127 + 127 * math.sin(t + 2.1))
            e.blue = int(127 + 127 * math.sin(t + 4.2))
        fb.fb_set_palette_range(1, len(entries), entries)  # one change, one flag
        fb.fb_frame_wait(30)
    sys.exit(fb.fb_close())


if __name__ == "__main__":
    main()
