// SPDX-License-Identifier: MIT
// clip.h - cutting coordinates to the picture: the clamps of the calls that
// take unsigned coordinates.
#ifndef FRAMEBUFFER_CLIP_H
#define FRAMEBUFFER_CLIP_H

#include "framebuffer.h"

#include <cstdint>

namespace fb
{

inline uint32_t clamp_x(uint32_t v)
{
    return v > FB_WIDTH - 1 ? FB_WIDTH - 1 : v;
}

inline uint32_t clamp_y(uint32_t v)
{
    return v > FB_HEIGHT - 1 ? FB_HEIGHT - 1 : v;
}

} // namespace fb

#endif
