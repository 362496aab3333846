// SPDX-License-Identifier: MIT
// disc.cpp - filled circles: on each row, every pixel between the leftmost
// and the rightmost point of the circle outline there, so that a disc and
// fb_circle of the same radius meet exactly.
#include "circle_walk.h"
#include "row_shapes.h"
#include "spans.h"
#include "surface.h"

extern "C" void fb_disc(int32_t cx, int32_t cy, int32_t r)
{
    using namespace fb;
    FrameBlock *block = open_block();
    if (!block)
        return;
    if (r >= 0 && !is_empty(fb_state.clip))
        fill_rows(block, fb_state.clip, cx, cy, DiscRows{Octant(r)});
    fb_raise_frame_flag(block);
}
