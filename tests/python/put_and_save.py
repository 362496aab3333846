# SPDX-License-Identifier: MIT
"""A Python program drives the shared library through ctypes alone: a
whole picture in with one fb_put_pixels call from a bytes buffer, then
fb_save_png. Usage: put_and_save.py LIBFRAMEBUFFER_SO OUTPUT_PNG"""
import ctypes
import os
import sys

WIDTH, HEIGHT, PIXELS_AT = 640, 480, 1044

lib = ctypes.CDLL(sys.argv[1])
lib.fb_open.argtypes = [ctypes.c_int]
lib.fb_open.restype = ctypes.c_uint32
lib.fb_block.restype = ctypes.c_void_p
lib.fb_put_pixels.argtypes = [ctypes.c_uint32] * 4 + [ctypes.c_char_p, ctypes.c_size_t]
lib.fb_put_pixels.restype = None
lib.fb_save_png.argtypes = [ctypes.c_char_p]
lib.fb_save_png.restype = ctypes.c_uint32

os.environ["PATH"] = ""  # no viewer: fb_open says ENOENT, the picture exists
os.chdir("/")
lib.fb_open(0)
block = lib.fb_block()
if not block:
    sys.exit("no picture")
picture = bytes((x ^ y) & 0xFF for y in range(HEIGHT) for x in range(WIDTH))
lib.fb_put_pixels(0, 0, WIDTH, HEIGHT, picture, WIDTH)
if ctypes.string_at(block + PIXELS_AT, WIDTH * HEIGHT) != picture:
    sys.exit("the picture differs from what was put")
rc = lib.fb_save_png(sys.argv[2].encode())
if rc != 0:
    sys.exit("fb_save_png returned %d" % rc)
with open(sys.argv[2], "rb") as f:
    if f.read(8) != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG file")
lib.fb_close()
print("python: put a whole picture in one call and saved it")
