// SPDX-License-Identifier: MIT
// circle_walk.h - the circle's octant walk in closed form (see circle.cpp
// for how D(k) follows from the walk), shared by the outline, the disc and
// the arc, so that all three agree on every pixel.
#ifndef FRAMEBUFFER_CIRCLE_WALK_H
#define FRAMEBUFFER_CIRCLE_WALK_H

#include "clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fb
{

// floor(sqrt(n)) for 0 <= n < 2^62.5; the double is off by at most one.
inline int64_t isqrt(int64_t n)
{
    int64_t s = int64_t(std::sqrt(double(n)));
    while (s * s > n)
        --s;
    while ((s + 1) * (s + 1) <= n)
        ++s;
    return s;
}

// The octant walk of one radius r >= 0 in closed form.
class Octant
{
  public:
    explicit Octant(int64_t r) : r_(r), n_(r * r + 4 * r)
    {
        // The last step k has 2k^2 + 3k <= n_, i.e. k <= D(k).
        last_ = isqrt(n_ / 2);
        while (2 * last_ * last_ + 3 * last_ > n_)
            --last_;
        while (2 * (last_ + 1) * (last_ + 1) + 3 * (last_ + 1) <= n_)
            ++last_;
    }

    int64_t radius() const
    {
        return r_;
    }

    // d at step k, for any step of the walk.
    int64_t d_at(int64_t k) const
    {
        int64_t m = n_ - k * k;
        int64_t d = std::max<int64_t>(isqrt(m) - 2, 0);
        while ((d + 1) * (d + 4) <= m) // (d+1)^2 + 3(d+1)
            ++d;
        return d;
    }

    // The error term at step k with d = d_at(k).
    int64_t error_at(int64_t k, int64_t d) const
    {
        return k * k + d * d + 3 * d - r_ * r_ - 3 * r_;
    }

    // The steps where lo <= k <= hi.
    Interval steps_with_k(int64_t lo, int64_t hi) const
    {
        return {std::max<int64_t>(lo, 0), std::min(hi, last_)};
    }

    // The steps where lo <= d <= hi; d falls as k rises, so they are one run.
    Interval steps_with_d(int64_t lo, int64_t hi) const
    {
        if (hi < 0 || lo > r_ || lo > hi)
            return {1, 0};
        return {first_step_at_most(hi), first_step_at_most(lo - 1) - 1};
    }

    // The last step of the walk, where k <= D(k) still holds.
    int64_t last_step() const
    {
        return last_;
    }

    // Whether the outline reaches x >= w on the row t above or below the
    // centre (0 <= t, 0 <= w <= r): on a row t <= last_ the point (D(t), t)
    // is the outermost, further out the step k = t's mirror (k, D(k)) with
    // the largest k, and D(k) >= t exactly when k^2 + t^2 + 3t <= n.
    bool reaches(int64_t t, int64_t w) const
    {
        return t <= last_ ? t * t + w * w + 3 * w <= n_ : t * t + 3 * t + w * w <= n_;
    }

    // The outline's outermost x offset on row t (0 <= t <= r).
    int64_t half_width(int64_t t) const
    {
        if (t <= last_)
            return d_at(t);
        return isqrt(n_ - t * (t + 3));
    }

    // The steps k whose mirror (k, D(k)) lies on row t: D(k) = t, one run
    // since D falls as k rises; empty (lo > hi) when none does.
    Interval steps_on_row(int64_t t) const
    {
        Interval k = steps_with_d(t, t); // the closed form runs on past the octant
        return {k.lo, std::min(k.hi, last_)};
    }

    // The largest row t for which the outline reaches x >= w (w >= 0), or
    // -1: the rows 0..t are those a fill spans that far.
    int64_t rows_reaching(int64_t w) const
    {
        if (w > r_)
            return -1;
        // Past the last step: the largest t with t^2 + 3t <= n - w^2.
        int64_t m = n_ - w * w, t = isqrt(m);
        while (t * t + 3 * t > m)
            --t;
        if (t > last_)
            return t;
        // Within it: the largest t with t^2 <= n - w^2 - 3w.
        m -= 3 * w;
        return m < 0 ? -1 : std::min(isqrt(m), last_);
    }

  private:
    // The first step k with D(k) <= v, for v >= -1 (past the end if none).
    int64_t first_step_at_most(int64_t v) const
    {
        if (v >= r_)
            return 0;
        if (v < 0)
            return last_ + 1;
        // D(k) <= v exactly when v + 1 breaks the bound: k^2 > n - (v+1)(v+4).
        int64_t m = n_ - (v + 1) * (v + 4);
        return m < 0 ? 0 : isqrt(m) + 1;
    }

    int64_t r_, n_, last_;
};

} // namespace fb

#endif
