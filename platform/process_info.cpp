// SPDX-License-Identifier: MIT
// process_info.cpp - what this process is called.
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

uint32_t fb_plat_command_line(char *words, size_t size, size_t *length)
{
    int fd;
    do
        fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return static_cast<uint32_t>(errno);
    // One read of the buffer's size: what does not fit is cut.
    ssize_t n;
    do
        n = read(fd, words, size - 1);
    while (n < 0 && errno == EINTR);
    int err = errno;
    close(fd);
    if (n < 0)
        return static_cast<uint32_t>(err);
    words[n] = '\0';
    *length = static_cast<size_t>(n);
    return 0;
}

uint32_t fb_plat_process_info(uint32_t *pid, char *program, size_t program_size)
{
    size_t length = 0;
    if (uint32_t err = fb_plat_command_line(program, program_size, &length))
        return err;
    *pid = static_cast<uint32_t>(getpid());
    return 0;
}
