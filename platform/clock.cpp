// SPDX-License-Identifier: MIT
// clock.cpp - the monotonic clock and sleeping on it.
#include "platform.h"

#include <errno.h>
#include <time.h>

namespace
{

constexpr uint64_t kNsPerSecond = 1'000'000'000;

} // namespace

uint64_t fb_plat_monotonic_ns(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * kNsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

void fb_plat_sleep_ns(uint64_t ns)
{
    struct timespec left = {static_cast<time_t>(ns / kNsPerSecond),
                            static_cast<long>(ns % kNsPerSecond)};
    while (nanosleep(&left, &left) < 0 && errno == EINTR) {
    }
}

uint32_t fb_plat_sleep_until_ns(uint64_t ns)
{
    struct timespec until = {static_cast<time_t>(ns / kNsPerSecond),
                             static_cast<long>(ns % kNsPerSecond)};
    int rc;
    while ((rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr)) != 0) {
        if (rc == EINTR)
            return EINTR; // the handler may have work for the caller
    }
    return 0;
}
