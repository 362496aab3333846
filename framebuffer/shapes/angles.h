// SPDX-License-Identifier: MIT
// angles.h - ranges of whole degrees and which pixels lie in them, for arcs
// and pie slices.
//
// A degree is a ray from a fixed table, and a pixel's place against a ray
// is the sign of an exact cross product, never a rounded angle: two slices
// that share a ray therefore split the pixels along it exactly, however the
// table rounds. Vectors here have y upwards (y = cy - row).
#ifndef FRAMEBUFFER_ANGLES_H
#define FRAMEBUFFER_ANGLES_H

#include "clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace fb
{

struct Vec {
    int64_t x, y;
};

// sin x, or cos x, for 0 <= x <= pi/4 by its Taylor series in long double,
// rounded to double: std::sin is a constant expression to GCC alone. The
// terms from x^21 on are already below long double's last bit.
constexpr double sin_or_cos(double x, bool cosine)
{
    const long double xx = (long double)x * x;
    long double term = cosine ? 1.0L : x, sum = term;
    for (int n = cosine ? 2 : 3; n <= 25; n += 2) {
        term *= -xx / ((n - 1) * n);
        sum += term;
    }
    return double(sum);
}

// sin(a degrees) * 2^30 rounded, a = 0..90; the cosine is the sine of
// 90 - a, so the two agree at 45 and the axes are exact.
constexpr std::array<int64_t, 91> make_sines()
{
    std::array<int64_t, 91> s{};
    const double pi = 3.14159265358979323846;
    for (int a = 0; a <= 90; ++a) {
        double v =
            a <= 45 ? sin_or_cos(a * pi / 180, false) : sin_or_cos((90 - a) * pi / 180, true);
        s[size_t(a)] = int64_t(v * 1073741824.0 + 0.5);
    }
    return s;
}
inline constexpr std::array<int64_t, 91> kSines = make_sines();

// The ray of a degrees, 0 <= a < 360: the first quadrant's turned by
// whole quarter turns, (x, y) to (-y, x), which is exact.
inline Vec ray(int32_t a)
{
    const int64_t x = kSines[size_t(90 - a % 90)], y = kSines[size_t(a % 90)];
    switch (a / 90) {
    case 1:
        return {-y, x};
    case 2:
        return {-x, -y};
    case 3:
        return {y, -x};
    default:
        return {x, y};
    }
}

// 0 for the directions 0 <= angle < 180, 1 for 180 <= angle < 360.
inline int half_turn(Vec p)
{
    return p.y > 0 || (p.y == 0 && p.x > 0) ? 0 : 1;
}

// Whether p's angle is smaller than q's, both in 0..360 from the +x axis
// (neither the zero vector); within a half turn the cross product tells.
// Components up to 2^33 and the table's 2^30 stay far inside 128 bits.
inline bool before(Vec p, Vec q)
{
    int hp = half_turn(p), hq = half_turn(q);
    if (hp != hq)
        return hp < hq;
    return __int128(p.x) * q.y - __int128(p.y) * q.x > 0;
}

// The degrees from start, inclusive, counter-clockwise to end, exclusive.
struct Sector {
    bool whole; // a non-zero multiple of 360
    bool wraps; // passes through 0
    Vec from, to;
};

inline int32_t reduce_degrees(int32_t a)
{
    int32_t r = a % 360;
    return r < 0 ? r + 360 : r;
}

// false for the empty range, end == start.
inline bool make_sector(int32_t start, int32_t end, Sector *out)
{
    if (start == end)
        return false;
    int32_t s = reduce_degrees(start), e = reduce_degrees(end);
    *out = Sector{s == e, e < s, ray(s), ray(e)};
    return true;
}

// Whether the pixel at (dx, dy) from the centre, y upwards, lies in the
// sector. The centre counts as angle 0, so it belongs to the one slice
// whose range holds 0.
inline bool in_sector(const Sector &s, int64_t dx, int64_t dy)
{
    if (s.whole)
        return true;
    Vec p = dx == 0 && dy == 0 ? Vec{1, 0} : Vec{dx, dy};
    bool from_start = !before(p, s.from), short_of_end = before(p, s.to);
    return s.wraps ? from_start || short_of_end : from_start && short_of_end;
}

// The part of lo..hi (lo <= hi) where a test holds that holds on a prefix
// of it (prefix) or on a suffix. A row wholly in or out takes two tests,
// a boundary at the guess two more; else halving finds it.
template <typename Test>
Interval run_where(int64_t lo, int64_t hi, bool prefix, double guess, Test test)
{
    // In prefix terms: the last x where the test holds (suffix: fails).
    auto in = [&](int64_t x) { return test(x) == prefix; };
    auto run = [&](int64_t last) { return prefix ? Interval{lo, last} : Interval{last + 1, hi}; };
    if (!in(lo))
        return run(lo - 1);
    if (in(hi))
        return run(hi);
    int64_t a = lo, b = hi - 1; // in(a), and the boundary lies in a..b
    if (guess > double(lo) && guess < double(hi)) {
        int64_t g = std::clamp(int64_t(std::floor(guess)), lo, hi - 1);
        if (in(g) && !in(g + 1))
            return run(g);
    }
    while (a < b) {
        int64_t m = a + (b - a + 1) / 2;
        if (in(m))
            a = m;
        else
            b = m - 1;
    }
    return run(a);
}

// Where the ray r meets the row dy, to guess a boundary's place.
inline double crossing(Vec r, int64_t dy)
{
    return r.y == 0 ? 0.0 : double(dy) * double(r.x) / double(r.y);
}

// The pixels dx = lo..hi (lo <= hi) of the row dy (y upwards) that lie in
// the sector, as at most two runs, disjoint and left to right, in out;
// returns how many.
inline int sector_runs(const Sector &s, int64_t dy, int64_t lo, int64_t hi, Interval out[2])
{
    if (s.whole) {
        out[0] = {lo, hi};
        return 1;
    }
    int n = 0;
    if (dy == 0) {
        // Left of the centre is 180 degrees; the centre and right of it, 0.
        if (lo < 0 && in_sector(s, -1, 0))
            out[n++] = {lo, std::min<int64_t>(hi, -1)};
        if (hi >= 0 && in_sector(s, 1, 0))
            out[n++] = {std::max<int64_t>(lo, 0), hi};
        return n;
    }
    // Along a row the angle falls as dx rises above the centre and rises
    // below it, so each ray's test holds on a prefix or a suffix.
    Interval a = run_where(lo, hi, dy > 0, crossing(s.from, dy), [&](int64_t x) {
        return !before({x, dy}, s.from);
    });
    Interval b = run_where(lo, hi, dy < 0, crossing(s.to, dy), [&](int64_t x) {
        return before({x, dy}, s.to);
    });
    if (!s.wraps) {
        Interval both{std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
        if (both.lo <= both.hi)
            out[n++] = both;
        return n;
    }
    if (a.lo > a.hi || b.lo > b.hi) {
        for (Interval i : {a, b})
            if (i.lo <= i.hi)
                out[n++] = i;
        return n;
    }
    if (b.lo < a.lo)
        std::swap(a, b);
    if (b.lo <= a.hi + 1) { // overlapping or touching: one run
        out[n++] = {a.lo, std::max(a.hi, b.hi)};
        return n;
    }
    out[n++] = a;
    out[n++] = b;
    return n;
}

} // namespace fb

#endif
