// SPDX-License-Identifier: MIT
// refresh_pace.h - whether pictures said to be shown at the display's
// refresh really wait for it. A driver with vertical sync turned off, or a
// server that has none, returns from a present at once; a client paced to
// it would race. The median of the last intervals decides, so one slow
// frame among steady ones does not.
#ifndef VIEWER_REFRESH_PACE_H
#define VIEWER_REFRESH_PACE_H

#include <algorithm>
#include <array>
#include <cstdint>

class RefreshPace
{
  public:
    static constexpr int kIntervals = 16;
    static constexpr uint64_t kFastestNs = 1'000'000'000 / 200; // a faster "refresh" is none
    static constexpr uint64_t kSlowestNs = 1'000'000'000 / 24;

    // A picture shown at now_ns that was said to be at the refresh. False
    // once the median of the last kIntervals intervals is out of bounds;
    // false from then on.
    bool shown(uint64_t now_ns)
    {
        if (!trusted_)
            return false;
        if (last_ns_ && now_ns > last_ns_) {
            intervals_[next_] = now_ns - last_ns_;
            next_ = (next_ + 1) % kIntervals;
            count_ = std::min(count_ + 1, kIntervals);
        }
        last_ns_ = now_ns;
        if (count_ == kIntervals) {
            uint64_t m = median_ns();
            trusted_ = m >= kFastestNs && m <= kSlowestNs;
        }
        return trusted_;
    }

    // The median of the intervals measured (0 before any).
    uint64_t median_ns() const
    {
        if (count_ == 0)
            return 0;
        std::array<uint64_t, kIntervals> sorted = intervals_;
        auto mid = sorted.begin() + count_ / 2;
        std::nth_element(sorted.begin(), mid, sorted.begin() + count_);
        return *mid;
    }

  private:
    std::array<uint64_t, kIntervals> intervals_{};
    int next_ = 0, count_ = 0;
    uint64_t last_ns_ = 0;
    bool trusted_ = true;
};

#endif
