// SPDX-License-Identifier: MIT
// whole_file.cpp - files that appear whole or not at all: written under a
// temporary name beside their own, put on the disk, then renamed over
// nothing or a regular file, never over what is no file.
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

uint32_t copy_name(const char *name, char *out, size_t size)
{
    int n = snprintf(out, size, "%s", name);
    return n < 0 || static_cast<size_t>(n) >= size ? ENAMETOOLONG : 0;
}

// The file a write to path replaces, with what is there in *st (*exists
// false when nothing is). Only a regular file is ever replaced: a link is
// followed to one, as cp does, so that it stays a link.
uint32_t find_target(const char *path, char *target, size_t size, struct stat *st, bool *exists)
{
    *exists = false;
    size_t len = strlen(path);
    if (len > 0 && path[len - 1] == '/')
        return EISDIR;
    // What cannot be looked at is left to the calls that make and rename
    // the file, to refuse with their own reason.
    if (lstat(path, st) != 0)
        return copy_name(path, target, size);
    if (S_ISLNK(st->st_mode)) {
        if (stat(path, st) != 0)
            return ELOOP;
        if (S_ISDIR(st->st_mode))
            return EISDIR;
        if (!S_ISREG(st->st_mode))
            return ELOOP;
        char resolved[PATH_MAX];
        if (!realpath(path, resolved))
            return static_cast<uint32_t>(errno);
        *exists = true;
        return copy_name(resolved, target, size);
    }
    if (S_ISDIR(st->st_mode))
        return EISDIR;
    if (!S_ISREG(st->st_mode))
        return EINVAL;
    *exists = true;
    return copy_name(path, target, size);
}

// The new file takes the owner and mode of the one it replaces, or, with
// none, those a new file of the user gets (mkostemp makes it 0600).
uint32_t take_over(int fd, const struct stat *old)
{
    if (!old) {
        mode_t mask = umask(0);
        umask(mask);
        return fchmod(fd, 0666 & ~mask) < 0 ? static_cast<uint32_t>(errno) : 0;
    }
    struct stat now;
    if (fstat(fd, &now) < 0)
        return static_cast<uint32_t>(errno);
    if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
        fchown(fd, old->st_uid, old->st_gid) < 0)
        return static_cast<uint32_t>(errno);
    // After the owner: fchown clears the set-user-ID and set-group-ID bits.
    return fchmod(fd, old->st_mode & 07777) < 0 ? static_cast<uint32_t>(errno) : 0;
}

} // namespace

uint32_t fb_plat_file_target(const char *path, char *target, size_t target_size)
{
    struct stat st;
    bool exists;
    return find_target(path, target, target_size, &st, &exists);
}

uint32_t fb_plat_file_begin(const char *path, int *fd, char *temp, size_t temp_size)
{
    // What may not be replaced is found now, not by the rename at the end.
    char target[PATH_MAX];
    struct stat old;
    bool exists;
    if (uint32_t err = find_target(path, target, sizeof target, &old, &exists))
        return err;
    const char *slash = strrchr(target, '/');
    int folder_len = slash ? static_cast<int>(slash - target + 1) : 0;
    const char *name = slash ? slash + 1 : target;
    // ".NAME.XXXXXX", the name cut so that the temporary one fits the file
    // system even when the final one takes all the room it has.
    size_t room = name_max_for(target, folder_len);
    size_t fixed = 1 + sizeof kTempTail - 1;
    int name_len = static_cast<int>(strlen(name));
    if (room <= fixed)
        return ENAMETOOLONG;
    if (static_cast<size_t>(name_len) > room - fixed)
        name_len = static_cast<int>(room - fixed);
    int n = snprintf(temp, temp_size, "%.*s.%.*s%s", folder_len, target, name_len, name, kTempTail);
    if (n < 0 || static_cast<size_t>(n) >= temp_size)
        return ENAMETOOLONG;
    int made = mkostemp(temp, O_CLOEXEC);
    if (made < 0)
        return static_cast<uint32_t>(errno);
    if (uint32_t err = take_over(made, exists ? &old : nullptr)) {
        fb_plat_file_discard(made, temp);
        return err;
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
    // Looked for again, as a file begun long ago (a recording, a reserved
    // picture) may now replace another: the one there now.
    char target[PATH_MAX];
    struct stat old;
    bool exists = false;
    if (err == 0)
        err = static_cast<int>(find_target(path, target, sizeof target, &old, &exists));
    if (err == 0)
        err = static_cast<int>(take_over(fd, exists ? &old : nullptr));
    if (err == 0 && durable && fsync(fd) < 0)
        err = errno;
    if (close(fd) < 0 && err == 0 && errno != EINTR)
        err = errno;
    if (err == 0 && rename(temp, target) < 0)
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
