// SPDX-License-Identifier: MIT
// plot.h - the pixel rule, clamping and spans that every drawing operation
// shares.
//
// The draw mode and colour live in the shared block, where another process
// may change them at any moment. fb_plot reads them for every pixel; the
// runs below read them once per span, per sloped line or per circle step:
// at most 640 pixels and well under a microsecond of work, which no
// observer can tell apart from a change that arrived a moment later.
#ifndef FRAMEBUFFER_PLOT_H
#define FRAMEBUFFER_PLOT_H

#include "block_access.h"
#include "framebuffer.h"
#include "surface.h"
#include "wide_clones.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

using fb::flag_store;
using fb::shared_load;
using fb::shared_store;

inline bool fb_visible(uint32_t x, uint32_t y)
{
    return x < FB_WIDTH && y < FB_HEIGHT;
}

inline uint32_t clamp_x(uint32_t v)
{
    return v > FB_WIDTH - 1 ? FB_WIDTH - 1 : v;
}

inline uint32_t clamp_y(uint32_t v)
{
    return v > FB_HEIGHT - 1 ? FB_HEIGHT - 1 : v;
}

struct Pen {
    uint8_t mode;
    uint8_t color;
};

inline Pen fb_pen(FrameBlock *block)
{
    return Pen{shared_load(block->draw_mode), shared_load(block->current_color)};
}

template <int Mode> using ModeTag = std::integral_constant<int, Mode>;

// Calls body(ModeTag<m>{}) with m the effective mode: unknown values are SET.
template <typename Body> inline void with_mode(uint8_t mode, Body &&body)
{
    switch (mode) {
    case FB_MODE_OR:
        body(ModeTag<FB_MODE_OR>{});
        break;
    case FB_MODE_XOR:
        body(ModeTag<FB_MODE_XOR>{});
        break;
    case FB_MODE_AND:
        body(ModeTag<FB_MODE_AND>{});
        break;
    default:
        body(ModeTag<FB_MODE_SET>{});
        break;
    }
}

template <int Mode> inline void combine(uint8_t *p, uint8_t c)
{
    if constexpr (Mode == FB_MODE_OR)
        *p |= c;
    else if constexpr (Mode == FB_MODE_XOR)
        *p ^= c;
    else if constexpr (Mode == FB_MODE_AND)
        *p &= c;
    else
        *p = c;
}

// Fixed-length pieces, so that the compiler turns each into vector code.
template <int Mode, size_t N> inline void combine_fixed(uint8_t *p, uint8_t c)
{
    if constexpr (Mode == FB_MODE_SET) {
        std::memset(p, c, N);
    } else {
        for (size_t i = 0; i < N; ++i)
            combine<Mode>(p + i, c);
    }
}

// Combines c into n consecutive bytes.
template <int Mode> inline void combine_run(uint8_t *p, size_t n, uint8_t c)
{
    if constexpr (Mode == FB_MODE_SET) {
        // For long runs the C library's memset, which picks the widest
        // stores the processor has, is worth its call.
        if (n >= 256) {
            std::memset(p, c, n);
            return;
        }
    }
    for (; n >= 64; n -= 64, p += 64)
        combine_fixed<Mode, 64>(p, c);
    if (n & 32) {
        combine_fixed<Mode, 32>(p, c);
        p += 32;
    }
    if (n & 16) {
        combine_fixed<Mode, 16>(p, c);
        p += 16;
    }
    if (n & 8) {
        combine_fixed<Mode, 8>(p, c);
        p += 8;
    }
    for (n &= 7; n > 0; --n)
        combine<Mode>(p++, c);
}

namespace fb
{
// SET over n >= 1 bytes. Short runs, the common line, take a few
// overlapping stores instead of a call; long ones the C library's memset.
inline void fill_run(uint8_t *p, size_t n, uint8_t c)
{
    if (n > 64) {
        std::memset(p, c, n);
    } else if (n >= 16) {
        typedef uint8_t Bytes16 __attribute__((vector_size(16)));
        Bytes16 v = Bytes16{} + c;
        for (size_t i = 16; i < n; i += 16)
            std::memcpy(p + i - 16, &v, 16);
        std::memcpy(p + n - 16, &v, 16);
    } else if (n >= 4) {
        uint32_t v = 0x01010101u * c;
        if (n >= 8) {
            uint64_t w = 0x0101010101010101ull * c;
            std::memcpy(p, &w, 8);
            std::memcpy(p + n - 8, &w, 8);
        } else {
            std::memcpy(p, &v, 4);
            std::memcpy(p + n - 4, &v, 4);
        }
    } else {
        p[0] = c;
        p[n / 2] = c;
        p[n - 1] = c;
    }
}
} // namespace fb

inline uint8_t *fb_pixel(FrameBlock *block, uint32_t x, uint32_t y)
{
    return &block->pixels[y][x];
}

namespace fb
{
// combine_run in the draw mode of pen, built for each vector width where
// the compiler can; the loader picks the widest this processor has.
void combine_span(uint8_t *p, size_t n, Pen pen);
} // namespace fb

// Writes one pixel by the plotting rule; (x, y) must be visible.
void fb_plot(FrameBlock *block, uint32_t x, uint32_t y);

// Every column from min(a, b) to max(a, b) on row y; y, a, b on the picture.
void fb_hspan(FrameBlock *block, uint32_t y, uint32_t a, uint32_t b);

// Every row from min(a, b) to max(a, b) in column x; x, a, b on the picture.
void fb_vspan(FrameBlock *block, uint32_t x, uint32_t a, uint32_t b);

// `count` whole rows from row `first` on, as one run.
void fb_rows(FrameBlock *block, uint32_t first, uint32_t count);

// Tells the viewer the pixels changed; the last store of every operation.
// Inside a frame the viewer is told once, by fb_frame_end.
inline void fb_raise_frame_flag(FrameBlock *block)
{
    if (!fb_state.frame_open)
        flag_store(block->frame_flag, FB_FLAG_CHANGED);
}

#endif
