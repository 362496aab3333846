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

// FB_FRAME_DISPLAY without a display's refresh to follow.
constexpr uint32_t kDisplayFallbackRate = 60;
// How long a frame may take to be shown before the fallback paces alone.
constexpr uint64_t kShownWaitNs = 100'000'000;
// The shortest turn paced to the display: a "refresh" that comes sooner
// is a driver that does not wait for one.
constexpr uint64_t kDisplayMinNs = kNsPerSecond / 240;

uint32_t saturated(uint64_t n)
{
    return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

// Sleeps to the pacer's next tick at per_second; the ticks skipped.
uint32_t sleep_to_tick(uint32_t per_second)
{
    uint64_t now = fb_plat_monotonic_ns();
    uint64_t wake = fb_pace_next(&fb_state.pacer, now, per_second);
    // A signal's handler ends the wait, for the program to act on it.
    if (wake > now && fb_plat_sleep_until_ns(wake) == EINTR)
        errno = EINTR;
    return fb_state.pacer.missed;
}

// Until the viewer has shown the last frame; then, unless that came at
// the display's refresh, on to the fallback clock's next tick.
uint32_t await_display()
{
    FbInput &in = fb_state.input;
    in.display_paced = true;
    uint64_t start = fb_plat_monotonic_ns();
    errno = 0;
    bool shown = fb_input_wait_shown(start + kShownWaitNs);
    if (errno == EINTR)
        return 0;
    uint64_t now = fb_plat_monotonic_ns();
    if (!shown || !in.shown_at_refresh) {
        in.display_wake_ns = 0;
        return sleep_to_tick(kDisplayFallbackRate);
    }
    // Locked to the display: its refreshes since the last wake, less one.
    constexpr uint64_t tick = kNsPerSecond / kDisplayFallbackRate;
    uint64_t last = in.display_wake_ns;
    in.display_wake_ns = now;
    uint64_t periods = last && now > last ? (now - last + tick / 2) / tick : 1;
    return periods > 1 ? saturated(periods - 1) : 0;
}

// As await_display, never sooner than kDisplayMinNs after the last return.
uint32_t wait_for_display()
{
    FbInput &in = fb_state.input;
    uint32_t missed = await_display();
    if (errno == EINTR)
        return missed;
    uint64_t now = fb_plat_monotonic_ns();
    uint64_t earliest = in.display_return_ns + kDisplayMinNs;
    if (in.display_return_ns && now < earliest && fb_plat_sleep_until_ns(earliest) == EINTR)
        errno = EINTR;
    in.display_return_ns = fb_plat_monotonic_ns();
    return missed;
}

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
    fb_input_frame_ready(odd + 1);
}

extern "C" void fb_frame_end(void)
{
    if (FrameBlock *block = fb_block())
        fb_end_open_frame(block);
}

uint64_t fb_pace_next(FbPacer *pacer, uint64_t now_ns, uint32_t per_second)
{
    pacer->missed = 0;
    if (per_second == 0)
        return now_ns;
    bool fresh = pacer->per_second != per_second || now_ns < pacer->origin_ns;
    if (fresh)
        *pacer = FbPacer{now_ns, 0, per_second, 0}; // a new rate starts a new clock
    // The first tick after now; ticks already past are skipped.
    uint64_t elapsed = now_ns - pacer->origin_ns;
    uint64_t seconds = elapsed / kNsPerSecond;
    uint64_t within = elapsed % kNsPerSecond;
    uint64_t tick = within * per_second / kNsPerSecond + 1; // in this second, 1..per_second
    if (tick <= pacer->ticks && seconds == 0)
        tick = pacer->ticks + 1; // never the same tick twice
    // Of the ticks since the last wake, all but the one slept to were missed.
    if (!fresh)
        pacer->missed = saturated(seconds * per_second + tick - pacer->ticks - 1);
    pacer->origin_ns += seconds * kNsPerSecond;
    if (tick >= per_second) {
        pacer->origin_ns += kNsPerSecond;
        tick -= per_second;
    }
    pacer->ticks = static_cast<uint32_t>(tick);
    return pacer->origin_ns + tick * kNsPerSecond / per_second;
}

extern "C" uint32_t fb_frame_wait(uint32_t per_second)
{
    return per_second == FB_FRAME_DISPLAY ? wait_for_display() : sleep_to_tick(per_second);
}
