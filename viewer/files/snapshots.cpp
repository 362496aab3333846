// SPDX-License-Identifier: MIT
// snapshots.cpp - the viewer without a window: a PNG file per picture.
//
// Writes frame-000001.png, frame-000002.png, ... into the snapshot folder
// (see claim_snapshot_folder), one for each picture a window would have
// shown, and final.png once the client is gone (final-1.png, final-2.png,
// ... for a program's later opens, after the title's counter); FB_VIEWER_SNAPSHOTS_MODE
// =latest writes latest.png over and over instead of the frames, =final
// only final.png. A picture that cannot be
// written is skipped and reported once until a write succeeds again; the
// final picture is tried in any case, with the folder made again if it
// went. The viewer ends with 1 when no folder can be claimed or the final
// picture cannot be written.
#include "file_names.h"
#include "launch.h"
#include "messages.h"
#include "os.h"
#include "output.h"
#include "png_file.h"
#include "snapshot_folder.h"
#include "write_failure.h"

#include <cerrno>
#include <utility>

namespace
{

enum class SnapshotMode {
    every,  // a frame file for each picture
    latest, // latest.png, replaced by each picture
    final   // final.png alone
};

bool snapshot_mode(const std::string &asked, SnapshotMode *mode)
{
    const std::pair<const char *, SnapshotMode> modes[] = {{"every", SnapshotMode::every},
                                                           {"latest", SnapshotMode::latest},
                                                           {"final", SnapshotMode::final}};
    for (const auto &[name, m] : modes)
        if (asked == name) {
            *mode = m;
            return true;
        }
    return false;
}

class Snapshots final : public Output
{
  public:
    Snapshots(const SnapshotFolder &claimed, SnapshotMode mode, const std::string &title)
        : folder_(claimed.path), final_(final_name(title)), lock_(claimed.lock), mode_(mode)
    {
    }

    ~Snapshots() override
    {
        fb::png_release(&final_room_);
        os_unlock(lock_);
    }

    // The final picture's room, taken now: frames that fill the disk
    // later cannot lose it.
    uint32_t reserve()
    {
        return fb::png_reserve((folder_ + "/" + final_).c_str(), &final_room_);
    }

    bool writes_files() const override
    {
        return true;
    }

    void show(const Picture &picture, const Rect &, uint64_t) override
    {
        // A picture the client has not drawn in yet is no frame of its own.
        bool first = first_;
        first_ = false;
        if (first && is_opening_picture(picture))
            return;
        if (mode_ == SnapshotMode::every)
            write_frame(picture, frame_name(++frames_));
        else if (mode_ == SnapshotMode::latest)
            write_frame(picture, kLatestName);
    }

    int finish(const Picture &picture, const Rect &, uint64_t) override
    {
        finished_ = true;
        os_make_folders(folder_); // back, if it was removed under us
        std::string error;
        bool written = write_reserved_png(&final_room_, folder_ + "/" + final_, picture, &error);
        // The folder is free for the next run as soon as its picture is there.
        os_unlock(lock_);
        lock_ = -1;
        if (written)
            return 0;
        say("the final picture is lost: " + error);
        return 1;
    }

    bool open() const override
    {
        return !finished_; // until the final picture
    }

  private:
    void write_frame(const Picture &picture, const std::string &name)
    {
        std::string error;
        if (write_png(folder_ + "/" + name, picture, false, &error)) {
            failing_ = false;
            return;
        }
        if (!failing_)
            say(error + "; pictures are skipped until one can be written");
        failing_ = true;
    }

    std::string folder_;
    std::string final_; // this open's final picture
    fb::PngReserved final_room_;
    int lock_;
    SnapshotMode mode_;
    int frames_ = 0;
    bool first_ = true;
    bool failing_ = false; // a failure was reported and no write has worked since
    bool finished_ = false;
};

} // namespace

std::unique_ptr<Output> make_snapshots_output(OutputSetup *setup)
{
    const char *folder = setting(fb::kEnvSnapshots);
    if (!folder)
        return nullptr;
    SnapshotMode mode = SnapshotMode::every;
    if (const char *asked = setting(fb::kEnvSnapshotsMode); asked && !snapshot_mode(asked, &mode))
        return output_failed(setup, EINVAL,
                             std::string(fb::kEnvSnapshotsMode) + "=" + asked +
                                 ": say every, latest or final");
    const ViewerSession &s = *setup->session;
    SnapshotFolder claimed;
    std::string error;
    if (int err = claim_snapshot_folder(folder, s.title, s.link.client_pid, &claimed, &error))
        return output_failed(setup, static_cast<uint32_t>(err), error);
    if (!claimed.note.empty())
        say(claimed.note);
    auto snapshots = std::make_unique<Snapshots>(claimed, mode, s.title);
    if (uint32_t err = snapshots->reserve())
        return output_failed(setup, err,
                             err == ENOSPC
                                 ? "no room for pictures in the snapshot folder " + claimed.path
                                 : "cannot write into the snapshot folder " + claimed.path + ": " +
                                       write_failure(err));
    return snapshots;
}
