// SPDX-License-Identifier: MIT
// rect.cpp - rectangle outlines and filled boxes.
#include "clip.h"
#include "spans.h"
#include "surface.h"

#include <algorithm>
#include <utility>

extern "C" void fb_rect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    FrameBlock *block = fb::open_block();
    if (!block)
        return;
    // Edges named by argument order, not by which coordinate is smaller;
    // the side edges include the end rows, so drawn corners are hit twice.
    if (y1 < FB_HEIGHT)
        fb_hspan(block, y1, fb::clamp_x(x1), fb::clamp_x(x2));
    if (y2 < FB_HEIGHT)
        fb_hspan(block, y2, fb::clamp_x(x1), fb::clamp_x(x2));
    if (x1 < FB_WIDTH)
        fb_vspan(block, x1, fb::clamp_y(y1), fb::clamp_y(y2));
    if (x2 < FB_WIDTH)
        fb_vspan(block, x2, fb::clamp_y(y1), fb::clamp_y(y2));
    fb_raise_frame_flag(block);
}

extern "C" void fb_box(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    FrameBlock *block = fb::open_block();
    if (!block)
        return;
    if (y1 > y2)
        std::swap(y1, y2);
    if (y1 < FB_HEIGHT) {
        uint32_t last = fb::clamp_y(y2);
        uint32_t a = fb::clamp_x(x1);
        uint32_t b = fb::clamp_x(x2);
        if (std::min(a, b) == 0 && std::max(a, b) == FB_WIDTH - 1) {
            fb_rows(block, y1, last - y1 + 1); // whole rows lie end to end
        } else {
            for (uint32_t y = y1; y <= last; ++y)
                fb_hspan(block, y, a, b);
        }
    }
    fb_raise_frame_flag(block);
}
