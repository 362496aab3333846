// surface.h - the process-wide state of the library, shared by its sources.
#ifndef FRAMEBUFFER_SURFACE_H
#define FRAMEBUFFER_SURFACE_H

#include "framebuffer.h"

#include <cstdint>

struct LibraryState {
    FrameBlock *block;   // the open block; null when none is open
    uint32_t closed;     // 1 once fb_close or the exit-time release has run
    uint32_t open_count; // viewer titles handed out so far
};

extern LibraryState fb_state;

namespace fb
{
// fb_block() without a call, for the drawing operations' fixed cost.
inline FrameBlock *open_block()
{
    return fb_state.closed ? nullptr : fb_state.block;
}
} // namespace fb

// The viewer's program file, and how long fb_open waits for it.
inline constexpr char FB_VIEWER_NAME[] = "Tevlar.Exe";
inline constexpr uint32_t FB_ACK_POLL_MS = 30;
inline constexpr uint32_t FB_ACK_POLLS = 200;

// Sizes of fb_open's working buffers, terminating NUL included.
inline constexpr size_t FB_TITLE_SIZE = 260;
inline constexpr size_t FB_PATH_SIZE = 260;
inline constexpr size_t FB_ARGS_SIZE = 4096;

extern "C" void fb_exit_handler(uint32_t code);

#endif
