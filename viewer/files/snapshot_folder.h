// SPDX-License-Identifier: MIT
// snapshot_folder.h - the folder a headless viewer writes into: made with
// its parents, claimed by a lock, and cleared of an earlier run's pictures.
#ifndef VIEWER_SNAPSHOT_FOLDER_H
#define VIEWER_SNAPSHOT_FOLDER_H

#include "launch.h"

#include <cstdint>
#include <string>

// The lock a live viewer holds in the folder it writes into.
inline constexpr char kLockName[] = "." FB_VIEWER_NAME ".lock";

struct SnapshotFolder {
    std::string path; // where the pictures go
    std::string note; // a line for the user when it is not the folder asked for
    int lock = -1;    // held until os_unlock(lock)
};

// Makes `folder` with its parents and claims it. When another live viewer
// holds it, claims a subfolder named after the title and the client's
// process id instead and says so in *note. Removes the pictures an earlier
// run left in the folder claimed (and pictures a killed viewer left
// unfinished), and nothing else; an earlier open of the same client keeps
// its final picture. 0; or an errno value, with a one-line *error naming
// the path, when no folder can be made or claimed (EBUSY: both are in use).
int claim_snapshot_folder(const std::string &folder, const std::string &title, uint32_t client_pid,
                          SnapshotFolder *out, std::string *error);

#endif
