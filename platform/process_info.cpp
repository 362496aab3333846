// SPDX-License-Identifier: MIT
// process_info.cpp - what this process is called.
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

uint32_t fb_plat_process_info(uint32_t *pid, char *program, size_t program_size)
{
    int fd;
    do
        fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return static_cast<uint32_t>(errno);
    // Only the first string matters, so one read of the buffer's size is
    // enough; a longer name is cut.
    ssize_t n;
    do
        n = read(fd, program, program_size - 1);
    while (n < 0 && errno == EINTR);
    int err = errno;
    close(fd);
    if (n < 0)
        return static_cast<uint32_t>(err);
    program[n] = '\0';
    *pid = static_cast<uint32_t>(getpid());
    return 0;
}
