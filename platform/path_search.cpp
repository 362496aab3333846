// SPDX-License-Identifier: MIT
// path_search.cpp - finding the viewer in the current folder or on PATH,
// taking only a file no other user can have planted.
#include "platform.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace
{

bool trusted_owner(uid_t owner)
{
    return owner == geteuid() || owner == 0;
}

// A file another user cannot have planted or changed: a regular executable
// of ours or root's that others cannot write, and, if the name is a
// symbolic link, a link of ours or root's.
bool is_trusted_executable(const char *path)
{
    struct stat link, st;
    if (lstat(path, &link) != 0 || (S_ISLNK(link.st_mode) && !trusted_owner(link.st_uid)))
        return false;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && trusted_owner(st.st_uid) &&
           !(st.st_mode & S_IWOTH) && access(path, X_OK) == 0;
}

// Joins dir[0..dir_len) and file into found; false when it does not fit, is
// relative with no current directory (cwd null), or is no trusted
// executable.
bool try_candidate(const char *cwd, const char *dir, size_t dir_len, const char *file, char *found,
                   size_t found_size)
{
    int n;
    if (dir_len > 0 && dir[0] == '/')
        n = snprintf(found, found_size, "%.*s/%s", static_cast<int>(dir_len), dir, file);
    else if (!cwd)
        return false;
    else if (dir_len == 0) // an empty PATH entry means the current directory
        n = snprintf(found, found_size, "%s/%s", cwd, file);
    else
        n = snprintf(found, found_size, "%s/%.*s/%s", cwd, static_cast<int>(dir_len), dir, file);
    return n > 0 && static_cast<size_t>(n) < found_size && is_trusted_executable(found);
}

} // namespace

uint32_t fb_plat_search_path(const char *file, char *found, size_t found_size)
{
    char cwd_buffer[PATH_MAX];
    const char *cwd = getcwd(cwd_buffer, sizeof cwd_buffer); // null once removed
    if (try_candidate(cwd, "", 0, file, found, found_size))
        return 0;
    const char *path = getenv("PATH");
    while (path && *path) {
        const char *end = strchr(path, ':');
        size_t len = end ? static_cast<size_t>(end - path) : strlen(path);
        if (try_candidate(cwd, path, len, file, found, found_size))
            return 0;
        path = end ? end + 1 : nullptr;
    }
    if (found_size > 0)
        found[0] = '\0';
    return ENOENT;
}
