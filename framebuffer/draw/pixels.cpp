// SPDX-License-Identifier: MIT
// pixels.cpp - putting a block of palette indices into the picture.
#include "blit.h"
#include "pen.h"
#include "spans.h"
#include "wide_clones.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Copies n bytes of src into dst, combined in Mode. They never overlap
// here: a source inside the block is copied out first.
template <int Mode>
inline void copy_row(uint8_t *__restrict dst, const uint8_t *__restrict src, size_t n)
{
    if constexpr (Mode == FB_MODE_SET) {
        std::memcpy(dst, src, n);
    } else {
        for (size_t i = 0; i < n; ++i)
            fb::combine_pixel<Mode>(dst + i, src[i]);
    }
}

FB_WIDE_CLONES void copy_rows_wide(uint8_t *dst, const uint8_t *src, size_t w, size_t h,
                                   size_t stride, uint8_t mode)
{
    fb::with_mode(mode, [&](auto m) {
        for (size_t r = 0; r < h; ++r)
            copy_row<m()>(dst + r * FB_WIDTH, src + r * stride, w);
    });
}

} // namespace

uint8_t *fb::read_out_of_block(const FrameBlock *block, Placed *p)
{
    auto *b = reinterpret_cast<const uint8_t *>(block);
    const uint8_t *end = p->src + (p->h - 1) * p->stride + p->w;
    if (p->src >= b + FB_BLOCK_SIZE || end <= b)
        return nullptr;
    auto *copy = static_cast<uint8_t *>(std::malloc(p->w * p->h));
    if (!copy)
        return nullptr;
    for (size_t r = 0; r < p->h; ++r)
        std::memcpy(copy + r * p->w, p->src + r * p->stride, p->w);
    p->src = copy;
    p->stride = p->w;
    return copy;
}

void fb::copy_rows(const Placed &p, uint8_t mode)
{
    if (p.w == FB_WIDTH && p.stride == FB_WIDTH) // whole rows lie end to end
        copy_rows_wide(p.dst, p.src, p.w * p.h, 1, p.stride, mode);
    else
        copy_rows_wide(p.dst, p.src, p.w, p.h, p.stride, mode);
}

extern "C" void fb_put_pixels(uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                              const uint8_t *pixels, size_t stride)
{
    FrameBlock *block = fb_block();
    if (!block || width == 0 || height == 0 || !pixels)
        return;
    // Under the cut rule the same bits are a signed position.
    bool cut = fb_state.edges == FB_EDGES_CUT;
    int64_t sx = cut ? int64_t(int32_t(x)) : int64_t(x);
    int64_t sy = cut ? int64_t(int32_t(y)) : int64_t(y);
    fb::Placed p;
    if (fb::place(block, sx, sy, width, height, pixels, stride, fb_state.clip, &p)) {
        uint8_t *copy = fb::read_out_of_block(block, &p);
        fb::copy_rows(p, fb_pen(block).mode);
        std::free(copy);
    }
    fb_raise_frame_flag(block);
}
