// SPDX-License-Identifier: MIT
// wait.cpp - waiting on several descriptors at once, to the nanosecond.
#include "platform.h"

#include <errno.h>
#include <poll.h>
#include <time.h>

#include <cstdlib>

namespace
{

constexpr size_t kMostWaited = 16; // on the stack; more are allocated
constexpr uint64_t kNsPerSecond = 1'000'000'000;

} // namespace

int fb_plat_wait_readable(const int *fds, size_t count, int64_t timeout_ns)
{
    struct pollfd few[kMostWaited];
    struct pollfd *polled =
        count <= kMostWaited ? few : static_cast<struct pollfd *>(malloc(count * sizeof *polled));
    if (!polled)
        return -1;
    for (size_t i = 0; i < count; ++i)
        polled[i] = pollfd{fds[i], POLLIN, 0};
    struct timespec left, *limit = nullptr;
    if (timeout_ns >= 0) {
        uint64_t ns = static_cast<uint64_t>(timeout_ns);
        left = {static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
        limit = &left;
    }
    // A signal ends the wait too: its handler may have left work for the
    // caller (SDL queues a quit event for SIGTERM).
    int n = ppoll(polled, count, limit, nullptr);
    if (polled != few)
        free(polled);
    return n < 0 ? (errno == EINTR ? 0 : -1) : n;
}
