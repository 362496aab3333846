#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""python_bench.py - the framebuffer module against raw ctypes, in the same
run: a full-picture update from a NumPy array (fb.pixels = a against
fb_put_pixels with the array's address) and a drawing call (fb.line against
fb_line), each held to 1.5x. Prints each timing, then the ratios as
bench/ratio_report.h does, and exits non-zero when a goal is missed.
Usage: PYTHONPATH=build/release/python python3 bench/python_bench.py [REPEATS]"""
import ctypes
import os
import statistics
import sys
import timeit

import numpy as np

import framebuffer
from framebuffer import _lib

repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
os.environ["PATH"] = ""  # no viewer: the calls alone are measured
fb = framebuffer.open(need_viewer=False)

raw = ctypes.CDLL(_lib.library_path())  # as a user declares it by hand
raw.fb_put_pixels.argtypes = [ctypes.c_uint32] * 4 + [ctypes.c_void_p, ctypes.c_size_t]
raw.fb_put_pixels.restype = None
raw.fb_line.argtypes = [ctypes.c_uint32] * 4
raw.fb_line.restype = None
picture = np.random.default_rng(1).integers(0, 256, (480, 640), dtype=np.uint8)

cases = {
    "put_pixels_full/module": lambda: fb.put_pixels(picture),
    "put_pixels_full/ctypes": lambda: raw.fb_put_pixels(0, 0, 640, 480, picture.ctypes.data, 640),
    "line_short/module": lambda: fb.line(10, 10, 25, 10),
    "line_short/ctypes": lambda: raw.fb_line(10, 10, 25, 10),
}
seconds = {name: [] for name in cases}
for _ in range(repeats):  # interleaved, so that a noisy moment hits both sides
    for name, f in cases.items():
        timer = timeit.Timer(f)
        n, _t = timer.autorange()
        seconds[name].append(min(timer.repeat(3, n)) / n)
fb.close()

print("%-36s %12s %6s" % ("benchmark", "time", "runs"))
median = {name: statistics.median(t) for name, t in seconds.items()}
for name, t in median.items():
    print("%-36s %9.3f us %6d" % (name, t * 1e6, repeats))

goals = [
    ("put_pixels_full/module", "put_pixels_full/ctypes", 1.5),
    ("line_short/module", "line_short/ctypes", 1.5),
]
print("\n%-36s %-30s %8s %10s" % ("benchmark", "against", "ratio", "goal"))
missed = 0
for subject, anchor, limit in goals:
    ratio = median[subject] / median[anchor]
    met = ratio <= limit
    missed += not met
    print(
        "%-36s %-30s %7.2fx <=%6.2fx %s"
        % (subject, anchor, ratio, limit, "met" if met else "MISSED")
    )
if missed:
    print("\n%d of %d goals MISSED" % (missed, len(goals)))
else:
    print("\nall %d goals met" % len(goals))
sys.exit(1 if missed else 0)
