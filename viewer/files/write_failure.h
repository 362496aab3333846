// SPDX-License-Identifier: MIT
// write_failure.h - the viewer's line for a file it could not write.
#ifndef VIEWER_WRITE_FAILURE_H
#define VIEWER_WRITE_FAILURE_H

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

// Why the whole-file door would not write a file, in words where the errno
// value's own would mislead: it refuses what is no regular file with
// EINVAL, and a link to none with ELOOP.
inline std::string write_failure(uint32_t err)
{
    if (err == EINVAL)
        return "not a regular file";
    if (err == ELOOP)
        return "a symbolic link to no regular file";
    return std::strerror(static_cast<int>(err));
}

// "cannot write PATH: REASON".
inline std::string cannot_write(const std::string &path, uint32_t err)
{
    return "cannot write " + path + ": " + write_failure(err);
}

#endif
