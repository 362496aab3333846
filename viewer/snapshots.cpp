// SPDX-License-Identifier: MIT
// snapshots.cpp - the headless viewer.
#include "snapshots.h"

#include "file_names.h"
#include "os.h"
#include "png_file.h"
#include "snapshot_folder.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr long kTickNs = 16'666'667; // about one displayed frame

struct Writer {
    std::string folder;
    int frames = 0;
    bool failing = false; // a failure was reported and no write has worked since
};

bool write_picture(Writer *w, const ViewerSession &s, const std::string &name)
{
    std::string error;
    if (write_png(w->folder + "/" + name, s.picture->shown, &error)) {
        w->failing = false;
        return true;
    }
    if (!w->failing)
        std::fprintf(stderr, "Tevlar.Exe: %s; pictures are skipped until one can be written\n",
                     error.c_str());
    w->failing = true;
    return false;
}

int write_final(Writer *w, const ViewerSession &s)
{
    os_make_folders(w->folder); // back, if it was removed under us
    std::string error;
    if (write_png(w->folder + "/" + kFinalName, s.picture->shown, &error))
        return 0;
    std::fprintf(stderr, "Tevlar.Exe: the final picture is lost: %s\n", error.c_str());
    return 1;
}

} // namespace

int run_snapshots(ViewerSession *s, const std::string &folder)
{
    SnapshotFolder claimed;
    std::string error;
    if (!claim_snapshot_folder(folder, s->title, s->link.client_pid, &claimed, &error)) {
        std::fprintf(stderr, "Tevlar.Exe: %s\n", error.c_str());
        return 1;
    }
    if (!claimed.note.empty())
        std::fprintf(stderr, "Tevlar.Exe: %s\n", claimed.note.c_str());
    Writer w{claimed.path};
    recording_show(&s->recording, *s->picture, s->picture->damage, os_monotonic_ns());
    // A picture the client has not drawn in yet is no frame of its own.
    if (!is_opening_picture(*s->picture))
        write_picture(&w, *s, frame_name(++w.frames));
    for (;;) {
        os_sleep_ns(kTickNs);
        Tick t = poll_client(s);
        if (t != Tick::nothing)
            recording_show(&s->recording, *s->picture, s->picture->damage, os_monotonic_ns());
        switch (t) {
        case Tick::nothing:
            break;
        case Tick::changed:
            write_picture(&w, *s, frame_name(++w.frames));
            break;
        case Tick::closed:
            recording_finish(&s->recording, os_monotonic_ns());
            return write_final(&w, *s);
        }
    }
}
