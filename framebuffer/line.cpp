// SPDX-License-Identifier: MIT
// line.cpp - straight lines: spans when axis-parallel, an error-term
// stepper otherwise.
#include "clip.h"
#include "pen.h"
#include "spans.h"
#include "surface.h"

#include <algorithm>

namespace fb
{
namespace
{

// Walks n steps from p; each adds `main` to the pointer, and `side` as well
// whenever the error term passes n. Every point walked to is on the picture
// because both end points are.
template <int Mode>
void walk(uint8_t *p, ptrdiff_t main, ptrdiff_t side, int32_t n, int32_t m, uint8_t color)
{
    int32_t err = n / 2;
    for (int32_t i = 0; i < n; ++i) {
        p += main;
        err += m;
        if (err > n) {
            err -= n;
            p += side;
        }
        combine_pixel<Mode>(p, color);
    }
}

__attribute__((noinline)) void sloped_line(FrameBlock *block, uint32_t x1, uint32_t y1, uint32_t x2,
                                           uint32_t y2)
{
    fb_plot(block, x1, y1);
    fb_plot(block, x2, y2);
    int32_t dx = static_cast<int32_t>(x2) - static_cast<int32_t>(x1);
    int32_t dy = static_cast<int32_t>(y2) - static_cast<int32_t>(y1);
    ptrdiff_t sx = dx < 0 ? -1 : 1;
    ptrdiff_t sy = dy < 0 ? -FB_WIDTH : FB_WIDTH;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    // A slope of exactly 45 degrees runs along x.
    bool along_x = dx >= dy;
    Pen pen = fb_pen(block);
    with_mode(pen.mode, [&](auto mode) {
        uint8_t *start = fb_pixel(block, x1, y1);
        if (along_x)
            walk<mode()>(start, sx, sy, dx, dy, pen.color);
        else
            walk<mode()>(start, sy, sx, dy, dx, pen.color);
    });
    fb_raise_frame_flag(block);
}

// OR, XOR and AND rows, out of the way of the common SET row.
__attribute__((noinline)) void horizontal_line_in_mode(FrameBlock *block, uint8_t *p, size_t n,
                                                       Pen pen)
{
    combine_span(p, n, pen);
    fb_raise_frame_flag(block);
}

__attribute__((noinline)) void vertical_line(FrameBlock *block, uint32_t x, uint32_t y1,
                                             uint32_t y2)
{
    fb_vspan(block, x, y1, y2);
    fb_raise_frame_flag(block);
}

} // namespace
} // namespace fb

extern "C" void fb_line(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    using namespace fb;
    FrameBlock *block = open_block();
    if (!block)
        return;
    x1 = clamp_x(x1);
    y1 = clamp_y(y1);
    x2 = clamp_x(x2);
    y2 = clamp_y(y2);
    if (y1 != y2) [[unlikely]] {
        if (x1 == x2)
            vertical_line(block, x1, y1, y2);
        else
            sloped_line(block, x1, y1, x2, y2);
        return;
    }
    // Horizontal lines are the most common call: straight to the stores.
    uint32_t lo = std::min(x1, x2), hi = std::max(x1, x2);
    uint8_t *p = fb_pixel(block, lo, y1);
    Pen pen = fb_pen(block);
    if (uint8_t(pen.mode - 1) < FB_MODE_AND) [[unlikely]] { // OR, XOR, AND
        horizontal_line_in_mode(block, p, hi - lo + 1, pen);
        return;
    }
    fill_run(p, hi - lo + 1, pen.color);
    fb_raise_frame_flag(block);
}
