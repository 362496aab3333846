// SPDX-License-Identifier: MIT
// reference_draw.cpp - the plain per-pixel drawing rules.
#include "reference_draw.h"

#include <algorithm>
#include <atomic>

namespace ref
{

namespace
{

// Clamps the high side only, which is enough for unsigned values: a negative number converted by
// the caller, such as -5, arrives as 4294967291 and ends up at 639, not 0.
uint32_t cx_(uint32_t v)
{
    return v > 639 ? 639 : v;
}

uint32_t cy_(uint32_t v)
{
    return v > 479 ? 479 : v;
}

// Takes its ends in either order and includes both: 7 and 3 give the five pixels 3 to 7. Callers
// must bring a, c and y into range first, as neither this nor plot checks them.
void hspan(FrameBlock *b, uint32_t y, uint32_t a, uint32_t c)
{
    for (uint32_t x = std::min(a, c); x <= std::max(a, c); ++x)
        plot(b, x, y);
}

void vspan(FrameBlock *b, uint32_t x, uint32_t a, uint32_t c)
{
    for (uint32_t y = std::min(a, c); y <= std::max(a, c); ++y)
        plot(b, x, y);
}

// Called last by each shape, even when no pixel landed. The release store makes the pixels visible
// to a reader that acquires the flag.
void flag(FrameBlock *b)
{
    std::atomic_ref<uint32_t>(b->frame_flag).store(1, std::memory_order_release);
}

} // namespace

// Colour and mode are loaded anew for each pixel, so a change made during a shape applies from the
// next pixel on. x and y must lie inside the block.
__attribute__((noinline)) void plot(FrameBlock *b, uint32_t x, uint32_t y)
{
    uint8_t c = std::atomic_ref<uint8_t>(b->current_color).load(std::memory_order_relaxed);
    uint8_t m = std::atomic_ref<uint8_t>(b->draw_mode).load(std::memory_order_relaxed);
    uint8_t &p = b->pixels[y][x];
    switch (m) {
    case 1:
        p |= c;
        break;
    case 2:
        p ^= c;
        break;
    case 3:
        p &= c;
        break;
    default:
        p = c;
    }
}

void line(FrameBlock *b, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    // Ends are clamped, not clipped, so a line that leaves the screen changes its slope.
    x1 = cx_(x1), y1 = cy_(y1), x2 = cx_(x2), y2 = cy_(y2);
    if (y1 == y2) {
        hspan(b, y1, x1, x2);
    } else if (x1 == x2) {
        vspan(b, x1, y1, y2);
    } else {
        // The loop below steps before it plots, so the start has to be drawn here. From (0,0) to
        // (4,2) it visits (1,0), (2,1), (3,1) and (4,2); the end is thus plotted twice, which in
        // mode 2 cancels it.
        plot(b, x1, y1);
        plot(b, x2, y2);
        int32_t dx = int32_t(x2) - int32_t(x1), dy = int32_t(y2) - int32_t(y1);
        int32_t sx = 1, sy = 1;
        if (dx < 0)
            sx = -1, dx = -dx;
        if (dy < 0)
            sy = -1, dy = -dy;
        int32_t msx, msy, ssx, ssy, n, m;
        // The longer axis moves on every step, and equal lengths count as x. With m no larger than
        // n, one subtraction per step keeps err at n or below.
        if (dx >= dy)
            msx = sx, msy = 0, ssx = 0, ssy = sy, n = dx, m = dy;
        else
            msx = 0, msy = sy, ssx = sx, ssy = 0, n = dy, m = dx;
        int32_t err = n / 2, x = int32_t(x1), y = int32_t(y1);
        for (int32_t i = 0; i < n; ++i) {
            x += msx, y += msy, err += m;
            if (err > n)
                err -= n, x += ssx, y += ssy;
            plot(b, uint32_t(x), uint32_t(y));
        }
    }
    flag(b);
}

void rect(FrameBlock *b, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    // An edge that lies off the screen is left out, but the edges crossing it are clamped: with x2
    // = 700 there is no right side, and the top still runs to 639.
    if (y1 < 480)
        hspan(b, y1, cx_(x1), cx_(x2));
    if (y2 < 480)
        hspan(b, y2, cx_(x1), cx_(x2));
    if (x1 < 640)
        vspan(b, x1, cy_(y1), cy_(y2));
    if (x2 < 640)
        vspan(b, x2, cy_(y1), cy_(y2));
    flag(b);
}

void box(FrameBlock *b, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    uint32_t lo = std::min(y1, y2), hi = std::max(y1, y2);
    // Rows past 479 are dropped while columns are clamped, so a box from x 700 to 800 still fills
    // column 639.
    for (uint64_t y = lo; y <= hi && y < 480; ++y)
        hspan(b, uint32_t(y), cx_(x1), cx_(x2));
    flag(b);
}

void circle(FrameBlock *b, int32_t cx, int32_t cy, int32_t r)
{
    // The walk step by step from k = 0, in wrap-around signed 32-bit
    // arithmetic done in 64 bits and cut to 32. Radii from 2^30 on overflow
    // it (INT32_MAX never ends), so the tests keep below that.
    auto w = [](int64_t v) { return int32_t(uint32_t(uint64_t(v))); };
    auto put = [&](int64_t x, int64_t y) {
        uint32_t ux = uint32_t(w(x)), uy = uint32_t(w(y));
        // Negative coordinates become huge when unsigned, so one comparison per axis drops both
        // sides.
        if (ux < 640 && uy < 480)
            plot(b, ux, uy);
    };
    // k counts up while d shrinks from r, until they cross. For r = 3 the pairs (d,k) are (3,0),
    // (3,1) and (2,2): e reaches 4 at the second, exceeds r, and d drops to 2.
    int32_t k = 0, d = r, e = 0;
    do {
        // At k = 0 the eight points fall together in pairs, so in mode 2 the four outermost points
        // cancel out.
        put(int64_t(cx) - d, int64_t(cy) + k);
        put(int64_t(cx) - k, int64_t(cy) + d);
        put(int64_t(cx) + k, int64_t(cy) + d);
        put(int64_t(cx) + d, int64_t(cy) + k);
        put(int64_t(cx) + d, int64_t(cy) - k);
        put(int64_t(cx) + k, int64_t(cy) - d);
        put(int64_t(cx) - k, int64_t(cy) - d);
        put(int64_t(cx) - d, int64_t(cy) - k);
        e = w(int64_t(e) + 2 * int64_t(k) + 1);
        if (e > r) {
            e = w(int64_t(e) - (2 * int64_t(d) + 2));
            d = w(int64_t(d) - 1);
        }
        k = w(int64_t(k) + 1);
    } while (k <= d);
    flag(b);
}

} // namespace ref
