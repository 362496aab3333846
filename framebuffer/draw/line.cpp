// SPDX-License-Identifier: MIT
// line.cpp - straight lines: spans when axis-parallel, an error-term
// stepper otherwise.
//
// The stepper's n steps along the main axis each add m to an error term
// that starts at n / 2, and take a side step whenever it passes n. After i
// steps it is n / 2 + i m - n s(i), always in 1..n (0..n when m is 0),
// which fixes the side steps taken so far:
//
//     s(i) = max(0, floor((n / 2 + i m - 1) / n))
//
// so a walk can start at any step, and a line far longer than the picture
// walks only the steps that land in the clip rectangle.
#include "clip.h"
#include "line_steps.h"
#include "pen.h"
#include "spans.h"
#include "surface.h"

#include <algorithm>

namespace fb
{
namespace
{

// Walks `count` steps from p with the error term at err; each adds `main`
// to the pointer, and `side` as well whenever the error term passes n. The
// caller makes sure every point walked to is visible.
template <int Mode, typename Int>
void walk(uint8_t *p, ptrdiff_t main, ptrdiff_t side, Int count, Int n, Int m, Int err,
          uint8_t color)
{
    for (Int i = 0; i < count; ++i) {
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
            walk<mode()>(start, sx, sy, dx, dx, dy, dx / 2, pen.color);
        else
            walk<mode()>(start, sy, sx, dy, dy, dx, dy / 2, pen.color);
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

// ---- under FB_EDGES_CUT or a clip rectangle ------------------------------

// The stepper on the true end points, kept where it lies in the clip
// rectangle; each point written as often as the whole walk writes it.
void cut_sloped_line(FrameBlock *block, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                     const ClipRect &clip)
{
    int64_t dx = x2 - x1, dy = y2 - y1;
    Course h{x1, dx < 0 ? -1 : 1, across(clip)}, v{y1, dy < 0 ? -1 : 1, down(clip)};
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    const bool along_x = dx >= dy; // 45 degrees runs along x, as on the picture
    const Course &main = along_x ? h : v, &side = along_x ? v : h;
    const int64_t n = along_x ? dx : dy, m = along_x ? dy : dx;
    // The second end point is plotted besides the walk, whose last step
    // need not land on it (a walk of one step along x stays on its row).
    if (x2 >= clip.x1 && x2 <= clip.x2 && y2 >= clip.y1 && y2 <= clip.y2)
        fb_plot(block, uint32_t(x2), uint32_t(y2));
    const Interval steps = visible_steps(main, side, n, m);
    if (steps.lo > steps.hi)
        return;
    const int64_t s = side_steps(steps.lo, n, m);
    const int64_t err =
        int64_t(uint64_t(n / 2) + uint64_t(steps.lo) * uint64_t(m) - uint64_t(n) * uint64_t(s));
    const int64_t first_main = main.start + main.sign * steps.lo,
                  first_side = side.start + side.sign * s;
    const int64_t x = along_x ? first_main : first_side, y = along_x ? first_side : first_main;
    const ptrdiff_t step_x = h.sign, step_y = v.sign * ptrdiff_t{FB_WIDTH};
    uint8_t *p = fb_pixel(block, uint32_t(x), uint32_t(y));
    Pen pen = fb_pen(block);
    with_mode(pen.mode, [&](auto mode) {
        // The first visible point: the first end point, or a step of the walk.
        combine_pixel<mode()>(p, pen.color);
        if (along_x)
            walk<mode()>(p, step_x, step_y, steps.hi - steps.lo, n, m, err, pen.color);
        else
            walk<mode()>(p, step_y, step_x, steps.hi - steps.lo, n, m, err, pen.color);
    });
}

// Any line with its end points as the edge rule reads them, cut to the
// clip rectangle.
void cut_line(FrameBlock *block, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    const ClipRect &clip = fb_state.clip;
    uint32_t lo, hi;
    if (is_empty(clip)) // nothing to find, however long the line
        return;
    if (y1 == y2) {
        if (clip_span(y1, x1, x2, clip, &lo, &hi))
            fb_hspan(block, uint32_t(y1), lo, hi);
    } else if (x1 == x2) {
        if (clip_vspan(x1, y1, y2, clip, &lo, &hi))
            fb_vspan(block, uint32_t(x1), lo, hi);
    } else {
        cut_sloped_line(block, x1, y1, x2, y2, clip);
    }
}

__attribute__((noinline)) void edged_line(FrameBlock *block, uint32_t x1, uint32_t y1, uint32_t x2,
                                          uint32_t y2)
{
    if (fb_state.edges == FB_EDGES_CUT)
        cut_line(block, int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2));
    else
        cut_line(block, clamp_x(x1), clamp_y(y1), clamp_x(x2), clamp_y(y2));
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
    if (!fb_state.plain) [[unlikely]] {
        edged_line(block, x1, y1, x2, y2);
        return;
    }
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
