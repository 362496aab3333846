// SPDX-License-Identifier: MIT
// picture_mask.h - one bit per pixel of the picture, for the calls that
// must find every pixel they write before writing any, so that each is
// combined once: polygon outlines (whose edges meet and cross) and the
// flood fill (whose region changes as it is combined).
#ifndef FRAMEBUFFER_PICTURE_MASK_H
#define FRAMEBUFFER_PICTURE_MASK_H

#include "framebuffer.h"

#include <cstdint>

namespace fb
{

inline constexpr uint32_t kMaskWords = FB_WIDTH / 64;
static_assert(FB_WIDTH % 64 == 0, "a row is whole words");

typedef uint64_t MaskRow[kMaskWords];

inline void mask_set(MaskRow &row, uint32_t x)
{
    row[x >> 6] |= uint64_t{1} << (x & 63);
}

inline bool mask_test(const MaskRow &row, uint32_t x)
{
    return (row[x >> 6] >> (x & 63)) & 1;
}

// Bits lo..hi, lo <= hi.
inline void mask_set_run(MaskRow &row, uint32_t lo, uint32_t hi)
{
    uint32_t a = lo >> 6, b = hi >> 6;
    uint64_t first = ~uint64_t{0} << (lo & 63), last = ~uint64_t{0} >> (63 - (hi & 63));
    if (a == b) {
        row[a] |= first & last;
        return;
    }
    row[a] |= first;
    for (uint32_t w = a + 1; w < b; ++w)
        row[w] = ~uint64_t{0};
    row[b] |= last;
}

// Clears bits lo..hi, lo <= hi.
inline void mask_clear_run(MaskRow &row, uint32_t lo, uint32_t hi)
{
    uint32_t a = lo >> 6, b = hi >> 6;
    uint64_t first = ~uint64_t{0} << (lo & 63), last = ~uint64_t{0} >> (63 - (hi & 63));
    if (a == b) {
        row[a] &= ~(first & last);
        return;
    }
    row[a] &= ~first;
    for (uint32_t w = a + 1; w < b; ++w)
        row[w] = 0;
    row[b] &= ~last;
}

// The first x >= from whose bit is `value`, or FB_WIDTH when none is.
inline uint32_t mask_find(const MaskRow &row, uint32_t from, bool value)
{
    if (from >= FB_WIDTH)
        return FB_WIDTH;
    uint64_t flip = value ? 0 : ~uint64_t{0};
    uint32_t w = from >> 6;
    uint64_t bits = (row[w] ^ flip) & (~uint64_t{0} << (from & 63));
    while (!bits) {
        if (++w == kMaskWords)
            return FB_WIDTH;
        bits = row[w] ^ flip;
    }
    return w * 64 + uint32_t(__builtin_ctzll(bits));
}

// The first set x in from..last (from <= last < FB_WIDTH), or last + 1:
// it reads no word past last's.
inline uint32_t mask_find_set_within(const MaskRow &row, uint32_t from, uint32_t last)
{
    uint32_t w = from >> 6;
    const uint32_t end = last >> 6;
    uint64_t bits = row[w] & (~uint64_t{0} << (from & 63));
    while (!bits) {
        if (w == end)
            return last + 1;
        bits = row[++w];
    }
    const uint32_t x = w * 64 + uint32_t(__builtin_ctzll(bits));
    return x <= last ? x : last + 1;
}

// The first x of the run of set bits that holds bit x (which is set).
inline uint32_t mask_run_start(const MaskRow &row, uint32_t x)
{
    uint32_t w = x >> 6;
    // The clear bits at or below x; bit x itself is set.
    uint64_t clear = ~row[w] & (~uint64_t{0} >> (63 - (x & 63)));
    while (!clear) {
        if (w == 0)
            return 0;
        clear = ~row[--w];
    }
    return w * 64 + uint32_t(63 - __builtin_clzll(clear)) + 1;
}

// Calls each(lo, hi) for every run lo..hi of set bits, left to right.
template <typename Each> inline void mask_runs(const MaskRow &row, Each each)
{
    for (uint32_t x = mask_find(row, 0, true); x < FB_WIDTH;) {
        uint32_t end = mask_find(row, x, false);
        each(x, end - 1);
        x = mask_find(row, end, true);
    }
}

} // namespace fb

#endif
