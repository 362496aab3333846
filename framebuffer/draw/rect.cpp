// SPDX-License-Identifier: MIT
// rect.cpp - rectangle outlines and filled boxes.
#include "clip.h"
#include "spans.h"
#include "surface.h"

#include <algorithm>
#include <utility>

namespace fb
{
namespace
{

// A rectangle's edges on rows top and bottom, from column a to b, and in
// columns left and right, from row c to d: each cut to the clip rectangle,
// so an edge off it is left out.
void cut_outline(FrameBlock *block, int64_t top, int64_t bottom, int64_t a, int64_t b, int64_t left,
                 int64_t right, int64_t c, int64_t d)
{
    const ClipRect &clip = fb_state.clip;
    uint32_t lo, hi;
    if (is_empty(clip))
        return;
    for (int64_t y : {top, bottom})
        if (clip_span(y, a, b, clip, &lo, &hi))
            fb_hspan(block, uint32_t(y), lo, hi);
    for (int64_t x : {left, right})
        if (clip_vspan(x, c, d, clip, &lo, &hi))
            fb_vspan(block, uint32_t(x), lo, hi);
}

__attribute__((noinline)) void edged_rect(FrameBlock *block, uint32_t x1, uint32_t y1, uint32_t x2,
                                          uint32_t y2)
{
    if (fb_state.edges == FB_EDGES_CUT) {
        const int64_t l = int32_t(x1), t = int32_t(y1), r = int32_t(x2), b = int32_t(y2);
        cut_outline(block, t, b, l, r, l, r, t, b);
    } else {
        // The clamp rule's edges: those on the picture, their extents clamped.
        cut_outline(block, y1, y2, clamp_x(x1), clamp_x(x2), x1, x2, clamp_y(y1), clamp_y(y2));
    }
    fb_raise_frame_flag(block);
}

__attribute__((noinline)) void edged_box(FrameBlock *block, uint32_t x1, uint32_t y1, uint32_t x2,
                                         uint32_t y2)
{
    const ClipRect &clip = fb_state.clip;
    ClipRect r;
    bool any = !is_empty(clip) && // no cutting to find nothing
               (fb_state.edges == FB_EDGES_CUT
                    ? clip_rect(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), clip, &r)
                    : clip_rect(clamp_x(x1), y1, clamp_x(x2), y2, clip, &r));
    if (any)
        fill_box(block, uint32_t(r.x1), uint32_t(r.y1), uint32_t(r.x2), uint32_t(r.y2));
    fb_raise_frame_flag(block);
}

} // namespace
} // namespace fb

extern "C" void fb_rect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    FrameBlock *block = fb::open_block();
    if (!block)
        return;
    if (!fb_state.plain) [[unlikely]] {
        fb::edged_rect(block, x1, y1, x2, y2);
        return;
    }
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
    if (!fb_state.plain) [[unlikely]] {
        fb::edged_box(block, x1, y1, x2, y2);
        return;
    }
    if (y1 > y2)
        std::swap(y1, y2);
    if (y1 < FB_HEIGHT) {
        uint32_t a = fb::clamp_x(x1), b = fb::clamp_x(x2);
        fb::fill_box(block, std::min(a, b), y1, std::max(a, b), fb::clamp_y(y2));
    }
    fb_raise_frame_flag(block);
}
