// SPDX-License-Identifier: MIT
// partial_file.cpp - temporary names and the rename at the end.
#include "partial_file.h"

#include "os.h"

#include <cerrno>
#include <cstring>

bool open_partial(const std::string &path, const char *kind, PartialFile *out, std::string *error)
{
    // In the same folder, so that the rename cannot cross file systems;
    // named for this process, as several viewers may share one folder; and
    // short, so that a final name of the longest length still has room.
    const size_t slash = path.rfind('/');
    out->path = path;
    out->partial = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + ".Tevlar.Exe-" +
                   std::to_string(os_process_id()) + kind + ".part";
    // A folder's name is found now, not when the rename at the end fails.
    if (path.empty() || path.back() == '/' || os_is_folder(path)) {
        out->file = nullptr;
        errno = EISDIR;
    } else {
        out->file = os_create_file(out->partial);
    }
    if (!out->file) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool close_partial(PartialFile *f, bool whole, std::string *reason)
{
    if (!f->file)
        return false;
    bool ok = whole;
    if (std::fclose(f->file) != 0 && ok) {
        *reason = std::strerror(errno);
        ok = false;
    }
    f->file = nullptr;
    if (ok && std::rename(f->partial.c_str(), f->path.c_str()) != 0) {
        *reason = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        std::remove(f->partial.c_str());
    return ok;
}
