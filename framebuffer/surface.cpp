// SPDX-License-Identifier: MIT
// surface.cpp - opening and closing the picture: the block, the exit-time
// release, and starting the viewer.
#include "surface.h"

#include "platform.h"
#include "shared_access.h"

#include <cstdio>
#include <cstring>

LibraryState fb_state;

namespace
{

void fill_opening_contents(FrameBlock *block)
{
    std::memset(block, 0, FB_BLOCK_SIZE);
    block->block_size = FB_BLOCK_SIZE;
    block->frame_flag = FB_FLAG_CHANGED;
    for (int i = 0; i < FB_PALETTE_SIZE; ++i) {
        uint8_t grey = static_cast<uint8_t>(255 - i);
        block->palette[i] = PaletteEntry{grey, grey, grey, 0};
    }
    block->palette_count = FB_PALETTE_SIZE;
    block->current_color = 255;
    block->palette_flag = FB_FLAG_CHANGED;
}

// "<program>:<count in hex>". A program name too long for the buffer is cut
// so that the colon and every digit of the count still fit.
void build_title(char *title, const char *program, uint32_t count)
{
    char suffix[16];
    int suffix_len = std::snprintf(suffix, sizeof suffix, ":%X", count);
    size_t room = FB_TITLE_SIZE - 1 - static_cast<size_t>(suffix_len);
    size_t len = std::strlen(program);
    if (len > room)
        len = room;
    std::memcpy(title, program, len);
    std::memcpy(title + len, suffix, static_cast<size_t>(suffix_len) + 1);
}

// Gives the viewer time to attach: it answers by writing 0 into frame_flag.
void wait_for_viewer(FrameBlock *block)
{
    for (uint32_t i = 0; i < FB_ACK_POLLS; ++i) {
        fb_plat_sleep_ms(FB_ACK_POLL_MS);
        if (flag_load(block->frame_flag) == FB_FLAG_SEEN)
            return;
    }
}

// A forked child inherits no open surface: it lets go of its copy of the
// block without a word to the viewer, which still belongs to the parent.
// Runs between fork() and its return in the child.
void forget_surface_in_child()
{
    if (fb_state.block && !fb_state.closed)
        fb_plat_shared_free(fb_state.block);
    fb_state.block = nullptr;
    fb_state.closed = 0;
    fb_state.frame_open = 0;
    fb_input_close(); // the events are the parent's
}

} // namespace

extern "C" uint32_t fb_open(int foreground)
{
    if (fb_state.block)
        return 1;
    fb_state.closed = 0;

    void *address = nullptr;
    uint32_t block_name = 0;
    if (uint32_t err = fb_plat_shared_alloc(FB_BLOCK_SIZE, &address, &block_name))
        return err;
    FrameBlock *block = static_cast<FrameBlock *>(address);
    fb_state.block = block;
    fill_opening_contents(block);

    char title[FB_TITLE_SIZE];
    char viewer[FB_PATH_SIZE];
    char arguments[FB_ARGS_SIZE] = {};
    char program[FB_TITLE_SIZE];
    uint32_t pid = 0;
    if (uint32_t err = fb_plat_process_info(&pid, program, sizeof program))
        return err;
    if (uint32_t err = fb_plat_exit_add(fb_exit_handler))
        return err;
    if (uint32_t err = fb_plat_fork_add(forget_surface_in_child))
        return err;
    build_title(title, program, fb_state.open_count);
    ++fb_state.open_count;
    if (uint32_t err = fb_plat_search_path(FB_VIEWER_NAME, viewer, sizeof viewer))
        return err;
    std::snprintf(arguments, sizeof arguments, "%s 0x%08X 0x%08X", title, block_name, pid);
    int viewer_end = -1;
    fb_input_open(&viewer_end);
    uint32_t err = fb_plat_start_session(viewer, arguments, foreground, viewer_end);
    if (viewer_end >= 0)
        fb_plat_close(viewer_end); // the viewer has its own copy now
    if (err) {
        fb_input_close();
        return err;
    }
    wait_for_viewer(block);
    return 0;
}

extern "C" uint32_t fb_close(void)
{
    if (fb_state.closed)
        return 0;
    if (fb_state.block) {
        fb_end_open_frame(fb_state.block); // what the program drew, shown
        flag_store(fb_state.block->frame_flag, FB_FLAG_GONE);
        flag_store(fb_state.block->palette_flag, FB_FLAG_CHANGED);
        fb_plat_shared_free(fb_state.block);
        fb_state.block = nullptr;
    }
    fb_input_close();
    fb_state.closed = 1;
    return fb_plat_exit_remove();
}

// Runs as the process ends with the surface still open. `block` keeps its
// value, so a later fb_open still finds the surface taken.
extern "C" void fb_exit_handler(uint32_t)
{
    if (fb_state.closed)
        return;
    if (fb_state.block) {
        flag_store(fb_state.block->frame_flag, FB_FLAG_GONE);
        flag_store(fb_state.block->palette_flag, FB_FLAG_GONE);
        fb_plat_shared_free(fb_state.block);
    }
    fb_state.closed = 1;
}

extern "C" FrameBlock *fb_block(void)
{
    return fb_state.closed ? nullptr : fb_state.block;
}
