// SPDX-License-Identifier: MIT
// clip.h - cutting coordinates to the picture: the clamps of the calls that
// take unsigned coordinates, and the cut of signed spans and rectangles at a
// clip rectangle.
//
// Each cut gives a range that lies on the picture, or nothing, so that the
// loops after it need no tests. Inputs are 64-bit so that any 32-bit value,
// and a sum or difference of two, goes in as it is; only comparisons are
// made, so no value overflows.
#ifndef FRAMEBUFFER_CLIP_H
#define FRAMEBUFFER_CLIP_H

#include "framebuffer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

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

// Corners inclusive; empty when x1 > x2 or y1 > y2.
struct ClipRect {
    int32_t x1, y1, x2, y2;
    bool operator==(const ClipRect &) const = default;
};

inline constexpr ClipRect kWholePicture{0, 0, FB_WIDTH - 1, FB_HEIGHT - 1};
inline constexpr ClipRect kNothing{0, 0, -1, -1};

inline bool is_empty(const ClipRect &r)
{
    return r.x1 > r.x2 || r.y1 > r.y2;
}

// The clip rectangle's bounds along one axis, and the picture's size there.
struct ClipAxis {
    int64_t first, last, size;
};

inline ClipAxis across(const ClipRect &clip)
{
    return {clip.x1, clip.x2, FB_WIDTH};
}

inline ClipAxis down(const ClipRect &clip)
{
    return {clip.y1, clip.y2, FB_HEIGHT};
}

// Cuts a..b (either order) to the axis's clip bounds and to the picture:
// the picture's bounds are applied as well, so that a clip rectangle that
// reaches off the picture still gives only pixels on it.
inline bool cut_range(int64_t a, int64_t b, ClipAxis axis, int64_t *lo, int64_t *hi)
{
    if (a > b)
        std::swap(a, b);
    *lo = std::max({a, axis.first, int64_t{0}});
    *hi = std::min({b, axis.last, axis.size - 1});
    return *lo <= *hi;
}

// The span a..b along one axis, on the row or column `line` of the other.
inline bool cut_span(int64_t line, ClipAxis line_axis, int64_t a, int64_t b, ClipAxis axis,
                     uint32_t *lo, uint32_t *hi)
{
    int64_t l, h;
    if (!cut_range(line, line, line_axis, &l, &h) || !cut_range(a, b, axis, &l, &h))
        return false;
    *lo = uint32_t(l);
    *hi = uint32_t(h);
    return true;
}

// Cuts the span a..b (either order) on row y to the clip rectangle: false
// when nothing is left, else *lo <= *hi, both on the picture.
inline bool clip_span(int64_t y, int64_t a, int64_t b, const ClipRect &clip, uint32_t *lo,
                      uint32_t *hi)
{
    return cut_span(y, down(clip), a, b, across(clip), lo, hi);
}

// The same for the span a..b (either order) in column x.
inline bool clip_vspan(int64_t x, int64_t a, int64_t b, const ClipRect &clip, uint32_t *lo,
                       uint32_t *hi)
{
    return cut_span(x, across(clip), a, b, down(clip), lo, hi);
}

// Cuts the rectangle with corners (x1, y1) and (x2, y2), inclusive and in
// any order, to the clip rectangle: false and kNothing when nothing is
// left, else the part on the picture with x1 <= x2 and y1 <= y2.
inline bool clip_rect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const ClipRect &clip,
                      ClipRect *out)
{
    int64_t left, right, top, bottom;
    if (!cut_range(x1, x2, across(clip), &left, &right) ||
        !cut_range(y1, y2, down(clip), &top, &bottom)) {
        *out = kNothing;
        return false;
    }
    *out = ClipRect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    return true;
}

// Whole numbers lo..hi inclusive; empty when lo > hi.
struct Interval {
    int64_t lo, hi;
};

// The values t with lo <= base + sign * t <= hi (sign +1 or -1).
inline Interval solve(int64_t base, int sign, int64_t lo, int64_t hi)
{
    return sign > 0 ? Interval{lo - base, hi - base} : Interval{base - hi, base - lo};
}

// A clip rectangle as a program gives it (corners in any order) cut to the
// picture; kNothing when it lies off it.
inline bool clip_to_picture(int64_t x1, int64_t y1, int64_t x2, int64_t y2, ClipRect *out)
{
    return clip_rect(x1, y1, x2, y2, kWholePicture, out);
}

} // namespace fb

#endif
