// SPDX-License-Identifier: MIT
// launch.cpp - starting the viewer for a picture just opened: its title,
// its command line and environment, and the wait for its acknowledgement.
#include "launch.h"
#include "platform.h"
#include "surface.h"

#include "block_access.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{

// How long fb_open waits for the viewer's acknowledgement.
constexpr uint32_t kAckPollMs = 30;
constexpr uint32_t kAckPolls = 200;

// The viewer's title, terminating NUL included: the program's name is cut
// to fit.
constexpr size_t kTitleSize = 260;

// "<program>:<count in hex>". A program name too long for the buffer is cut
// so that the colon and every digit of the count still fit.
void build_title(char *title, const char *program, uint32_t count)
{
    char suffix[16];
    int suffix_len = std::snprintf(suffix, sizeof suffix, ":%X", count);
    size_t room = kTitleSize - 1 - static_cast<size_t>(suffix_len);
    size_t len = std::strlen(program);
    if (len > room)
        len = room;
    std::memcpy(title, program, len);
    std::memcpy(title + len, suffix, static_cast<size_t>(suffix_len) + 1);
}

// Gives the viewer time to attach: it answers by writing 0 into frame_flag.
void wait_for_viewer(FrameBlock *block)
{
    for (uint32_t i = 0; i < kAckPolls; ++i) {
        fb_plat_sleep_ns(uint64_t{kAckPollMs} * 1'000'000);
        if (fb::flag_load(block->frame_flag) == FB_FLAG_SEEN)
            return;
    }
}

} // namespace

uint32_t fb::start_viewer(FrameBlock *block, uint32_t block_name, int foreground)
{
    char title[kTitleSize];
    char viewer[PATH_MAX];
    char program[kTitleSize];
    uint32_t pid = 0;
    if (uint32_t err = fb_plat_process_info(&pid, program, sizeof program))
        return err;
    if (uint32_t err = fb_plat_exit_add(fb_exit_handler))
        return err;
    if (uint32_t err = fb_plat_fork_add(fb_forget_surface_in_child))
        return err;
    build_title(title, program, fb_state.open_count);
    ++fb_state.open_count;
    if (uint32_t err = fb_plat_search_path(kViewerName, viewer, sizeof viewer))
        return err;
    LaunchLine line;
    make_launch_line(&line, viewer, title, block_name, pid);
    int viewer_end = -1;
    fb_input_open(&viewer_end);
    char input_fd[16];
    std::snprintf(input_fd, sizeof input_fd, "%d", viewer_end);
    // An inherited descriptor number would name nothing of the viewer's.
    const FbPlatVariable vars[] = {
        {kEnvStart, foreground ? kStartForeground : kStartBackground},
        {kEnvInputFd, viewer_end >= 0 ? input_fd : nullptr},
    };
    uint32_t err = fb_plat_start_session(line.argv, vars, std::size(vars), viewer_end);
    if (viewer_end >= 0)
        fb_plat_close(viewer_end); // the viewer has its own copy now
    if (err) {
        fb_input_close();
        return err;
    }
    wait_for_viewer(block);
    return 0;
}
