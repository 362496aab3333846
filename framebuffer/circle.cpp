// circle.cpp - circle outlines, one octant walked with an integer error
// term and mirrored eight ways.
#include "plot.h"

namespace
{

// Signed 32-bit arithmetic that wraps round instead of overflowing.
inline int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrap_sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

template <int Mode> inline void plot_if_visible(FrameBlock *block, int32_t x, int32_t y, uint8_t c)
{
    // Negative coordinates are huge as unsigned values, hence invisible.
    uint32_t ux = static_cast<uint32_t>(x);
    uint32_t uy = static_cast<uint32_t>(y);
    if (fb_visible(ux, uy))
        combine<Mode>(fb_pixel(block, ux, uy), c);
}

template <int Mode>
void plot_eight(FrameBlock *block, int32_t cx, int32_t cy, int32_t k, int32_t d, uint8_t c)
{
    plot_if_visible<Mode>(block, wrap_sub(cx, d), wrap_add(cy, k), c);
    plot_if_visible<Mode>(block, wrap_sub(cx, k), wrap_add(cy, d), c);
    plot_if_visible<Mode>(block, wrap_add(cx, k), wrap_add(cy, d), c);
    plot_if_visible<Mode>(block, wrap_add(cx, d), wrap_add(cy, k), c);
    plot_if_visible<Mode>(block, wrap_add(cx, d), wrap_sub(cy, k), c);
    plot_if_visible<Mode>(block, wrap_add(cx, k), wrap_sub(cy, d), c);
    plot_if_visible<Mode>(block, wrap_sub(cx, k), wrap_sub(cy, d), c);
    plot_if_visible<Mode>(block, wrap_sub(cx, d), wrap_sub(cy, k), c);
}

// Every point is on the picture: offsets from the centre, no tests.
template <int Mode> void plot_eight_inside(uint8_t *centre, int32_t k, int32_t d, uint8_t c)
{
    const ptrdiff_t kx = k, dx = d, ky = ptrdiff_t{k} * FB_WIDTH, dy = ptrdiff_t{d} * FB_WIDTH;
    combine<Mode>(centre - dx + ky, c);
    combine<Mode>(centre - kx + dy, c);
    combine<Mode>(centre + kx + dy, c);
    combine<Mode>(centre + dx + ky, c);
    combine<Mode>(centre + dx - ky, c);
    combine<Mode>(centre + kx - dy, c);
    combine<Mode>(centre - kx - dy, c);
    combine<Mode>(centre - dx - ky, c);
}

bool wholly_inside(int32_t cx, int32_t cy, int32_t r)
{
    int64_t x = cx, y = cy;
    return r >= 0 && x - r >= 0 && x + r < FB_WIDTH && y - r >= 0 && y + r < FB_HEIGHT;
}

} // namespace

extern "C" void fb_circle(int32_t cx, int32_t cy, int32_t r)
{
    FrameBlock *block = fb_block();
    if (!block)
        return;
    int32_t k = 0;
    int32_t d = r;
    int32_t e = 0;
    const bool inside = wholly_inside(cx, cy, r); // then no point needs a test
    uint8_t *centre = inside ? fb_pixel(block, uint32_t(cx), uint32_t(cy)) : nullptr;
    // No early exit for circles off the picture: the walk is the same.
    do {
        Pen pen = fb_pen(block);
        with_mode(pen.mode, [&](auto mode) {
            if (inside)
                plot_eight_inside<mode()>(centre, k, d, pen.color);
            else
                plot_eight<mode()>(block, cx, cy, k, d, pen.color);
        });
        e = wrap_add(e, wrap_add(wrap_add(k, k), 1));
        if (e > r) {
            e = wrap_sub(e, wrap_add(wrap_add(d, d), 2));
            d = wrap_sub(d, 1);
        }
        k = wrap_add(k, 1);
    } while (k <= d);
    fb_raise_frame_flag(block);
}
