// SPDX-License-Identifier: MIT
// whole_file.cpp - files that appear whole or not at all: written under a
// temporary name beside their own, put on the disk, then renamed.
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char kTempTail[] = ".XXXXXX";

// The longest name the folder of path takes.
size_t name_max_for(const char *path, int folder_len)
{
    char folder[PATH_MAX];
    if (folder_len == 0)
        snprintf(folder, sizeof folder, ".");
    else
        snprintf(folder, sizeof folder, "%.*s", folder_len, path);
    long n = pathconf(folder, _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : NAME_MAX;
}

bool names_a_folder(const char *path)
{
    struct stat st;
    size_t len = strlen(path);
    return (len > 0 && path[len - 1] == '/') || (stat(path, &st) == 0 && S_ISDIR(st.st_mode));
}

} // namespace

uint32_t fb_plat_file_begin(const char *path, int *fd, char *temp, size_t temp_size)
{
    // A folder's name is found now, not when the rename at the end fails.
    if (names_a_folder(path))
        return EISDIR;
    const char *slash = strrchr(path, '/');
    int folder_len = slash ? static_cast<int>(slash - path + 1) : 0;
    const char *name = slash ? slash + 1 : path;
    // ".NAME.XXXXXX", the name cut so that the temporary one fits the file
    // system even when the final one takes all the room it has.
    size_t room = name_max_for(path, folder_len);
    size_t fixed = 1 + sizeof kTempTail - 1;
    int name_len = static_cast<int>(strlen(name));
    if (room <= fixed)
        return ENAMETOOLONG;
    if (static_cast<size_t>(name_len) > room - fixed)
        name_len = static_cast<int>(room - fixed);
    int n = snprintf(temp, temp_size, "%.*s.%.*s%s", folder_len, path, name_len, name, kTempTail);
    if (n < 0 || static_cast<size_t>(n) >= temp_size)
        return ENAMETOOLONG;
    int made = mkostemp(temp, O_CLOEXEC);
    if (made < 0)
        return static_cast<uint32_t>(errno);
    // mkostemp makes the file 0600; a saved file is as any other of the
    // user's.
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(made, 0666 & ~mask) < 0) {
        int err = errno;
        fb_plat_file_discard(made, temp);
        return static_cast<uint32_t>(err);
    }
    *fd = made;
    return 0;
}

uint32_t fb_plat_file_write(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return static_cast<uint32_t>(errno);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

uint32_t fb_plat_file_reserve(int fd, uint64_t size)
{
    int err;
    do
        err = posix_fallocate(fd, 0, static_cast<off_t>(size));
    while (err == EINTR);
    return static_cast<uint32_t>(err);
}

uint32_t fb_plat_file_commit(int fd, const char *temp, const char *path, bool durable)
{
    int err = 0;
    off_t end = lseek(fd, 0, SEEK_CUR);
    if (end < 0 || ftruncate(fd, end) < 0)
        err = errno;
    if (err == 0 && durable && fsync(fd) < 0)
        err = errno;
    if (close(fd) < 0 && err == 0 && errno != EINTR)
        err = errno;
    if (err == 0 && rename(temp, path) < 0)
        err = errno;
    if (err != 0)
        unlink(temp);
    return static_cast<uint32_t>(err);
}

void fb_plat_file_discard(int fd, const char *temp)
{
    close(fd);
    unlink(temp);
}
