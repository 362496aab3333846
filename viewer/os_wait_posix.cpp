// SPDX-License-Identifier: MIT
// os_wait_posix.cpp - waiting on descriptors with ppoll, to the nanosecond.
#include "os_wait.h"

#include "os.h"

#include <errno.h>
#include <poll.h>
#include <time.h>

#include <cstdint>
#include <vector>

// Polls the descriptors against a fixed end time on the monotonic clock, so that a signal's
// interruption restarts the wait without lengthening it. An error other than EINTR returns 0, just
// as a timeout does.
int os_wait_readable(const int *fds, size_t count, long timeout_ns)
{
    std::vector<pollfd> polled(count);
    for (size_t i = 0; i < count; ++i)
        polled[i] = pollfd{fds[i], POLLIN, 0};
    const uint64_t end =
        timeout_ns >= 0 ? os_monotonic_ns() + static_cast<uint64_t>(timeout_ns) : 0;
    for (;;) {
        struct timespec left, *limit = nullptr;
        if (timeout_ns >= 0) {
            // Worked out anew each round and never below zero: 1,500,000,000 ns left becomes 1 s
            // and 500,000,000 ns.
            uint64_t now = os_monotonic_ns(), ns = end > now ? end - now : 0;
            left = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
            limit = &left;
        }
        int n = ppoll(polled.data(), polled.size(), limit, nullptr);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return 0;
    }
}
