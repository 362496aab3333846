// SPDX-License-Identifier: MIT
// thick_corners.h - the corners of fb_thick_line's rectangle, in 1/65536
// pixels. Kept apart so that a model of the fill can start from exactly the
// corners the library fills.
#ifndef FRAMEBUFFER_THICK_CORNERS_H
#define FRAMEBUFFER_THICK_CORNERS_H

#include <cmath>
#include <cstdint>

namespace fb
{

inline constexpr int kThickShift = 16; // corners in units of 2^-16 pixels

// The rectangle of a line `width` pixels wide between the centres of the
// end points' pixels, reaching width / 2 past each end: corners[0..7] are
// four points x, y in order round it. The half-width steps along and across
// the line are rounded to whole units once, so the corners are exact sums
// and the four sides two pairs of equal, opposite vectors. A line of no
// length is a square, upright.
inline void thick_line_corners(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t width,
                               int64_t corners[8])
{
    const int64_t one = int64_t{1} << kThickShift, half = one / 2;
    const double dx = double(int64_t(x2) - x1), dy = double(int64_t(y2) - y1);
    const double length = std::hypot(dx, dy);
    const double ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    const double h = double(width) * double(half);
    const int64_t ax = std::llround(h * ux), ay = std::llround(h * uy); // along
    const int64_t cx = -ay, cy = ax;                                    // across
    const int64_t px = int64_t(x1) * one + half, py = int64_t(y1) * one + half;
    const int64_t qx = int64_t(x2) * one + half, qy = int64_t(y2) * one + half;
    const int64_t c[8] = {px - ax + cx, py - ay + cy, qx + ax + cx, qy + ay + cy,
                          qx + ax - cx, qy + ay - cy, px - ax - cx, py - ay - cy};
    for (int i = 0; i < 8; ++i)
        corners[i] = c[i];
}

} // namespace fb

#endif
