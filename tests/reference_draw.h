// SPDX-License-Identifier: MIT
// reference_draw.h - the drawing rules written the plain way: one call, two
// loads and a switch for every pixel, on any block. The tests hold the
// library to it; the benchmarks measure against it.
#ifndef TESTS_REFERENCE_DRAW_H
#define TESTS_REFERENCE_DRAW_H

#include "framebuffer.h"

#include <cstdint>

namespace ref
{

void plot(FrameBlock *b, uint32_t x, uint32_t y);
void line(FrameBlock *b, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
void rect(FrameBlock *b, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
void box(FrameBlock *b, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
void circle(FrameBlock *b, int32_t cx, int32_t cy, int32_t r);

} // namespace ref

#endif
