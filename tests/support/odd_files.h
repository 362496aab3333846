// SPDX-License-Identifier: MIT
// odd_files.h - what may already stand at a path a file is written whole
// to (a FIFO, a socket, a device, links, files with modes and owners of
// their own), made in a test's own folder, and a record of a folder that
// shows whatever a writer changed in it.
#ifndef TESTS_ODD_FILES_H
#define TESTS_ODD_FILES_H

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace oddfiles
{

namespace fs = std::filesystem;

inline void made(int rc, const fs::path &p)
{
    if (rc != 0)
        throw std::runtime_error("cannot make " + p.string() + ": " + std::strerror(errno));
}

inline void make_file(const fs::path &p, mode_t mode)
{
    std::ofstream(p) << "an earlier file";
    made(chmod(p.c_str(), mode), p);
}

inline void make_socket(const fs::path &p)
{
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    if (p.string().size() >= sizeof addr.sun_path)
        throw std::runtime_error("socket path too long: " + p.string());
    std::strcpy(addr.sun_path, p.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    int rc = bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    close(fd); // the socket's name stays
    made(rc, p);
}

// Each makes `name` in folder, and what a link there names in
// folder/elsewhere (made for every case).
using Maker = void (*)(const fs::path &folder, const std::string &name);

struct Case {
    const char *what;
    Maker make;
    uint32_t rc;        // what the writer returns
    const char *landed; // where the file lands: "path", "target" (the link's), or "" (refused)
    bool needs_root;    // mknod and chown
};

inline fs::path elsewhere(const fs::path &folder, const std::string &name)
{
    return folder / "elsewhere" / name;
}

// Nothing there, or what stands there already; refusals and writes in
// turn, so that a writer that says a refusal once until a write works
// says each.
inline const Case kCases[] = {
    {"a FIFO",
     [](const fs::path &d, const std::string &n) { made(mkfifo((d / n).c_str(), 0644), d / n); },
     EINVAL, "", false},
    {"nothing there", [](const fs::path &, const std::string &) {}, 0, "path", false},
    {"a socket", [](const fs::path &d, const std::string &n) { make_socket(d / n); }, EINVAL, "",
     false},
    {"a file of mode 0600", [](const fs::path &d, const std::string &n) { make_file(d / n, 0600); },
     0, "path", false},
    {"a character device (/dev/null's numbers)",
     [](const fs::path &d, const std::string &n) {
         made(mknod((d / n).c_str(), S_IFCHR | 0666, makedev(1, 3)), d / n);
     },
     EINVAL, "", true},
    {"a file of mode 0640", [](const fs::path &d, const std::string &n) { make_file(d / n, 0640); },
     0, "path", false},
    {"a dangling link",
     [](const fs::path &d, const std::string &n) {
         fs::create_symlink(fs::path("elsewhere") / n, d / n);
     },
     ELOOP, "", false},
    {"another user's file",
     [](const fs::path &d, const std::string &n) {
         make_file(d / n, 0664);
         made(chown((d / n).c_str(), 65534, 65534), d / n);
     },
     0, "path", true},
    {"a link to a FIFO",
     [](const fs::path &d, const std::string &n) {
         made(mkfifo(elsewhere(d, n).c_str(), 0644), elsewhere(d, n));
         fs::create_symlink(elsewhere(d, n), d / n);
     },
     ELOOP, "", false},
    {"a link to a regular file",
     [](const fs::path &d, const std::string &n) {
         make_file(elsewhere(d, n), 0640);
         fs::create_symlink(fs::path("elsewhere") / n, d / n);
     },
     0, "target", false},
    {"a link to a folder",
     [](const fs::path &d, const std::string &n) {
         fs::create_directory(elsewhere(d, n));
         fs::create_symlink(elsewhere(d, n), d / n);
     },
     EISDIR, "", false},
};

inline bool can_make(const Case &c)
{
    return !c.needs_root || geteuid() == 0;
}

// The file the case's writer writes, when it writes one.
inline fs::path landing(const Case &c, const fs::path &folder, const std::string &name)
{
    if (std::string(c.landed) == "path")
        return folder / name;
    if (std::string(c.landed) == "target")
        return elsewhere(folder, name);
    return {};
}

// The permissions a new file of ours gets.
inline mode_t new_file_mode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

struct Entry {
    mode_t mode = 0; // type and permissions
    uid_t uid = 0;
    gid_t gid = 0;
    dev_t rdev = 0;
    std::string link;    // what a symbolic link names
    std::string content; // a regular file's
};

// Everything under folder by its name there, links not followed.
using Entries = std::map<std::string, Entry>;

inline Entries entries_under(const fs::path &folder)
{
    Entries out;
    for (const auto &e : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        if (lstat(e.path().c_str(), &st) != 0)
            continue;
        Entry &x = out[e.path().lexically_relative(folder).string()];
        x = {st.st_mode, st.st_uid, st.st_gid, st.st_rdev, "", ""};
        if (S_ISLNK(st.st_mode))
            x.link = fs::read_symlink(e.path()).string();
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            x.content = s.str();
        }
    }
    return out;
}

inline std::string describe(const Entry &e)
{
    std::ostringstream s;
    s << "mode " << std::oct << e.mode << std::dec << " owner " << e.uid << ":" << e.gid;
    if (!e.link.empty())
        s << " -> " << e.link;
    return s.str();
}

// "" when after differs from before only as a writer may make it: the files
// in `written` (names relative to the folder) have new contents, or are new
// regular files of mode `new_mode`; an earlier one keeps its type, mode and
// owner. Otherwise what else changed.
inline std::string changes_beyond(const Entries &before, const Entries &after,
                                  const std::set<std::string> &written, mode_t new_mode)
{
    for (const auto &[name, b] : before) {
        auto a = after.find(name);
        if (a == after.end())
            return name + " is gone";
        const Entry &x = a->second;
        if (x.mode != b.mode || x.uid != b.uid || x.gid != b.gid || x.rdev != b.rdev ||
            x.link != b.link)
            return name + " was " + describe(b) + ", now " + describe(x);
        if (!written.count(name) && x.content != b.content)
            return name + " was rewritten";
    }
    for (const auto &[name, x] : after)
        if (!before.count(name)) {
            if (!written.count(name))
                return name + " was made";
            if (x.mode != (S_IFREG | new_mode))
                return "the new " + name + " has " + describe(x);
        }
    return "";
}

} // namespace oddfiles

#endif
