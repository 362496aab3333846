// SPDX-License-Identifier: MIT
// os_wait.h - the viewer's wait on descriptors, beside os.h and under the
// same rules: retried on EINTR, nothing left open.
#ifndef VIEWER_OS_WAIT_H
#define VIEWER_OS_WAIT_H

#include <cstddef>

// Waits until one of fds is readable (or closed at its other end), or
// timeout_ns has passed (negative: no limit). The count of those readable:
// 0 when the time ran out.
int os_wait_readable(const int *fds, size_t count, long timeout_ns);

#endif
