// SPDX-License-Identifier: MIT
// snapshot_folder.cpp - making, claiming and clearing the snapshot folder.
#include "snapshot_folder.h"

#include "file_names.h"
#include "os.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{

// 0, EAGAIN when another viewer holds the folder, or another errno value.
int make_and_lock(const std::string &folder, int *lock, std::string *error)
{
    if (int err = os_make_folders(folder)) {
        *error = "cannot make the snapshot folder " + folder + ": " + std::strerror(err);
        return err;
    }
    int err = os_lock_in_folder(folder, kLockName, lock);
    if (err && err != EAGAIN)
        *error = "cannot write into the snapshot folder " + folder + ": " + std::strerror(err);
    return err;
}

// The hidden file a picture is written in before it is named,
// ".NAME.XXXXXX": one left there is a killed viewer's, as the folder is ours.
bool is_unfinished_picture(const std::string &name)
{
    size_t dot = name.rfind('.');
    return name.size() > 8 && name[0] == '.' && dot != std::string::npos &&
           name.size() - dot == 7 && is_snapshot_picture(name.substr(1, dot - 1));
}

// An earlier run's pictures go; an earlier open's of the same run keeps
// its final picture (final.png, final-1.png, ...).
void remove_earlier_pictures(const std::string &folder, bool same_run)
{
    std::vector<std::string> names;
    os_folder_names(folder, &names);
    for (const std::string &name : names)
        if ((is_snapshot_picture(name) && !(same_run && is_final_picture(name))) ||
            is_unfinished_picture(name))
            os_remove_file(folder + "/" + name);
}

} // namespace

int claim_snapshot_folder(const std::string &folder, const std::string &title, uint32_t client_pid,
                          SnapshotFolder *out, std::string *error)
{
    int lock = -1;
    int err = make_and_lock(folder, &lock, error);
    std::string path = folder;
    if (err == EAGAIN) {
        std::string pid = "-";
        pid += std::to_string(client_pid); // not "-" + ...: g++ 12 warns wrongly
        size_t name_max = os_name_max(folder);
        path = folder + "/" + safe_name(title, name_max > pid.size() ? name_max - pid.size() : 1) +
               pid;
        err = make_and_lock(path, &lock, error);
        if (err == EAGAIN) {
            *error = "the snapshot folder " + path + " is in use by another viewer";
            err = EBUSY;
        }
        out->note = folder + " is in use by another viewer; this one writes into " + path;
    }
    if (err)
        return err;
    // The lock file names the client that wrote the folder last.
    const std::string client = std::to_string(client_pid);
    bool same_run = os_read_held(lock) == client;
    os_write_held(lock, client);
    remove_earlier_pictures(path, same_run);
    out->path = path;
    out->lock = lock;
    return 0;
}
