// SPDX-License-Identifier: MIT
// blit.h - a rectangle of source pixels put on the picture: where it lands
// once cut to the clip rectangle, and its rows copied in the draw mode.
#ifndef FRAMEBUFFER_BLIT_H
#define FRAMEBUFFER_BLIT_H

#include "clip.h"
#include "framebuffer.h"

#include <cstddef>
#include <cstdint>

namespace fb
{

// The part of a source rectangle that lands on the picture: w x h pixels
// from src, rows stride apart, to dst, rows FB_WIDTH apart.
struct Placed {
    uint8_t *dst;
    const uint8_t *src;
    size_t stride, w, h;
};

// Cuts the width x height source at the signed position (x, y) to the clip
// rectangle (itself on the picture); false when nothing is left. width and
// height are at least 1, so the far corner is x + width - 1 in 64 bits.
inline bool place(FrameBlock *block, int64_t x, int64_t y, uint32_t width, uint32_t height,
                  const uint8_t *pixels, size_t stride, const ClipRect &clip, Placed *out)
{
    ClipRect r;
    if (!clip_rect(x, y, x + width - 1, y + height - 1, clip, &r))
        return false;
    out->dst = &block->pixels[r.y1][r.x1];
    out->src = pixels + size_t(r.y1 - y) * stride + size_t(r.x1 - x);
    out->stride = stride;
    out->w = size_t(r.x2 - r.x1) + 1;
    out->h = size_t(r.y2 - r.y1) + 1;
    return true;
}

// A source that lies in the block itself (a scroll, a copy from one place
// to another) is copied out first, so that nothing is written before it is
// read: p then points at the copy, which the caller frees (null when none
// was needed, or none could be had; then it is read in place).
uint8_t *read_out_of_block(const FrameBlock *block, Placed *p);

// The rows of p combined into the picture in the draw mode, SET as memcpy;
// built for each vector width.
void copy_rows(const Placed &p, uint8_t mode);

} // namespace fb

#endif
