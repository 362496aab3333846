// SPDX-License-Identifier: MIT
// frame.cpp - whole frames for animation, and the steady clock that paces
// them.
//
// A frame is guarded by a sequence number in the block, odd while the
// frame is being drawn: a viewer keeps a copy only if it read the same
// even number before and after it.
#include "platform.h"
#include "spans.h"

#include <atomic>
#include <cerrno>

namespace
{

constexpr uint64_t kNsPerSecond = 1'000'000'000;

} // namespace

extern "C" void fb_frame_begin(void)
{
    FrameBlock *block = fb_block();
    if (!block || fb_state.frame_open)
        return;
    fb_state.frame_open = 1;
    fb::shared_store(block->frame_sequence, fb::shared_load(block->frame_sequence) | 1);
    // The odd number is seen before any pixel of the new frame.
    std::atomic_thread_fence(std::memory_order_release);
}

void fb_end_open_frame(FrameBlock *block)
{
    if (!fb_state.frame_open)
        return;
    fb_state.frame_open = 0;
    uint32_t odd = fb::shared_load(block->frame_sequence) | 1;
    // Release: every pixel of the frame is seen before the even number.
    fb::sequence_store(*block, odd + 1);
    fb_raise_frame_flag(block);
}

extern "C" void fb_frame_end(void)
{
    if (FrameBlock *block = fb_block())
        fb_end_open_frame(block);
}

uint64_t fb_pace_next(FbPacer *pacer, uint64_t now_ns, uint32_t per_second)
{
    if (per_second == 0)
        return now_ns;
    if (pacer->per_second != per_second || now_ns < pacer->origin_ns) {
        *pacer = FbPacer{now_ns, 0, per_second}; // a new rate starts a new clock
    }
    // The first tick after now; ticks already past are skipped.
    uint64_t elapsed = now_ns - pacer->origin_ns;
    uint64_t seconds = elapsed / kNsPerSecond;
    uint64_t within = elapsed % kNsPerSecond;
    uint64_t tick = within * per_second / kNsPerSecond + 1; // in this second, 1..per_second
    if (tick <= pacer->ticks && seconds == 0)
        tick = pacer->ticks + 1; // never the same tick twice
    pacer->origin_ns += seconds * kNsPerSecond;
    if (tick >= per_second) {
        pacer->origin_ns += kNsPerSecond;
        tick -= per_second;
    }
    pacer->ticks = static_cast<uint32_t>(tick);
    return pacer->origin_ns + tick * kNsPerSecond / per_second;
}

extern "C" void fb_frame_wait(uint32_t per_second)
{
    uint64_t now = fb_plat_monotonic_ns();
    uint64_t wake = fb_pace_next(&fb_state.pacer, now, per_second);
    // A signal's handler ends the wait, for the program to act on it.
    if (wake > now && fb_plat_sleep_until_ns(wake) == EINTR)
        errno = EINTR;
}
