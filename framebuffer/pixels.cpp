// SPDX-License-Identifier: MIT
// pixels.cpp - putting a block of palette indices into the picture.
#include "pen.h"
#include "spans.h"
#include "wide_clones.h"

#include <algorithm>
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

// h rows of w bytes, in the draw mode; built for each vector width.
FB_WIDE_CLONES void copy_rows(uint8_t *dst, const uint8_t *src, size_t w, size_t h, size_t stride,
                              uint8_t mode)
{
    fb::with_mode(mode, [&](auto m) {
        for (size_t r = 0; r < h; ++r)
            copy_row<m()>(dst + r * FB_WIDTH, src + r * stride, w);
    });
}

bool overlaps_block(const FrameBlock *block, const uint8_t *first, const uint8_t *end)
{
    auto *b = reinterpret_cast<const uint8_t *>(block);
    return first < b + FB_BLOCK_SIZE && end > b;
}

} // namespace

extern "C" void fb_put_pixels(uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                              const uint8_t *pixels, size_t stride)
{
    FrameBlock *block = fb_block();
    if (!block || width == 0 || height == 0 || !pixels)
        return;
    if (x < FB_WIDTH && y < FB_HEIGHT) {
        size_t w = std::min<uint32_t>(width, FB_WIDTH - x);
        size_t h = std::min<uint32_t>(height, FB_HEIGHT - y);
        // A source within the picture itself (a scroll, a copy from one
        // place to another) is read whole before anything is written.
        uint8_t *copy = nullptr;
        const uint8_t *end = pixels + (h - 1) * stride + w;
        if (overlaps_block(block, pixels, end) &&
            (copy = static_cast<uint8_t *>(std::malloc(w * h)))) {
            for (size_t r = 0; r < h; ++r)
                std::memcpy(copy + r * w, pixels + r * stride, w);
            pixels = copy;
            stride = w;
        }
        if (w == FB_WIDTH && stride == FB_WIDTH) { // whole rows lie end to end
            w *= h;
            h = 1;
        }
        copy_rows(fb_pixel(block, x, y), pixels, w, h, stride, fb_pen(block).mode);
        std::free(copy);
    }
    fb_raise_frame_flag(block);
}
